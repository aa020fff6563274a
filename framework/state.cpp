#include "framework/state.h"

#include "dropfiles/caller_record.h"
#include "platform/steps.h"
#include "screen/display.h"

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
}
