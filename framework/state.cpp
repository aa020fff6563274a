// SPDX-License-Identifier: MIT
#include "framework/state.h"

#include "dropfiles/caller_record.h"
#include "platform/steps.h"
#include "platform/sysop_trace.h"
#include "screen/display.h"

namespace lintel {

InputState Input;
ConsoleState Console;
SessionState Session;

void ResetAllState() {
  Caller = CallerRecord{};
  Output = OutputState{};
  Input = InputState{};
  Console = ConsoleState{};
  Session = SessionState{};
  ResetLocation();
  ClearCarrierLost();
  SetTraceNode(0);
}

}  // namespace lintel
