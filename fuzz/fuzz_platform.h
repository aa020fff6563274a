// SPDX-License-Identifier: MIT
// The fake platform installed for one fuzz input, every program-wide state reset.
#pragma once

#include "framework/state.h"
#include "platform/fake_files.h"
#include "platform/fake_platform.h"
#include "platform/platform.h"
#include "terminal/local_screen.h"

namespace lintel {

struct FuzzPlatform {
  FuzzPlatform() {
    InstallFakePlatform(clock, files, line, screen, keyboard, system, waiter);
    ResetAllState();
  }
  ~FuzzPlatform() { InstallPlatform(Platform{}); }
  FakeClock clock;
  FakeSerialLine line{clock};
  FakeKeyboard keyboard{clock};
  FakeSystem system;
  FakeWaiter waiter{clock, line, keyboard};
  FakeFiles files;
  LocalScreen screen;
};

/// A broken property: libFuzzer saves the input that broke it.
inline void Check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace lintel
