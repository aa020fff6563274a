// SPDX-License-Identifier: MIT
#include "framework/error_trap.h"

#include "dropfiles/caller_record.h"
#include "framework/input.h"
#include "framework/session_end.h"
#include "framework/state.h"
#include "framework/status.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "platform/sysop_trace.h"
#include "screen/display.h"

namespace lintel {

namespace {

// The error banner's cause for the sysop: the error, the operation and file (the host
// path the failure names), and the node's own files as given and as resolved.
void TraceFailure(const RuntimeFailure& failure) {
  std::string text = "ERROR! " + std::to_string(failure.errorNumber()) + " " +
                     ErrorText(failure.errorNumber()) + " at location " + std::to_string(failure.location()) +
                     ": " + failure.operation() + " \"" + failure.path() + "\": " + failure.reason();
  const CommandLine& command = Pf().commandLine;
  if (!command.configFile.empty() && !command.local)
    text += "; node file " + DescribeFile(command.configFile);
  if (!Caller.DropFilePath.empty()) text += "; drop file " + DescribeFile(Caller.DropFilePath);
  TraceForSysop(text);
}

}  // namespace

// The line raises the notification only while its watch is on; a hang-up or termination
// signal raises it at any time, and must end even a local run (else the wait loop,
// which returns at once while the flag stands, would never sleep again).
void ActOnCarrierNotification() {
  if (CarrierLostRaised() && !Session.InCarrierLost) CarrierLost();
}

int RunWithErrorTrap(void (*mainFlow)()) {
  // The framework's hooks into the layers below it.
  SetBetweenStepsHook(ActOnCarrierNotification);
  SetAfterClearHook(RefreshStatus);
  try {
    try {
      mainFlow();
    } catch (const RuntimeFailure& failure) {
      TraceFailure(failure);
      LogFatalError(static_cast<int16_t>(failure.errorNumber()), static_cast<int16_t>(failure.location()));
    }
  } catch (const ProgramExit& exit) {
    return exit.code;
  } catch (const RuntimeFailure&) {
    // A failure inside the fatal-error end itself: that end is already under way and
    // the door still leaves with 0.
  }
  return 0;
}

}  // namespace lintel
