// SPDX-License-Identifier: MIT
#include "platform/waiter.h"

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/steps.h"

namespace lintel {

void WaitMillisecondsOrKey(int milliseconds) {
  const int64_t until = Pf().clock->SteadyMilliseconds() + milliseconds;
  while (Pf().clock->SteadyMilliseconds() < until && !Pf().keyboard->KeyWaiting() && !CarrierLostRaised())
    Pf().waiter->Wait(Waiter::kKeyboard, until);
}

}  // namespace lintel
