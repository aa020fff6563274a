#include "framework/error_trap.h"

#include "framework/input.h"
#include "framework/session_end.h"
#include "framework/state.h"
#include "platform/failure.h"
#include "platform/steps.h"

void ActOnCarrierNotification() {
  if (CarrierLostRaised() && Session.CarrierWatchArmed && !Session.InCarrierLost) CarrierLost();
}

int RunWithErrorTrap(void (*mainFlow)()) {
  SetBetweenStepsHook(ActOnCarrierNotification);
  try {
    try {
      mainFlow();
    } catch (const RuntimeFailure& failure) {
      LogFatalError(static_cast<int16_t>(failure.errorNumber()), static_cast<int16_t>(failure.location()));
    }
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  return 0;
}
