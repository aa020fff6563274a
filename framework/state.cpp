#include "framework/state.h"

#include "dropfiles/caller_record.h"
#include "dropfiles/text_rules.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "platform/sysop_trace.h"
#include "screen/display.h"

InputState Input;
ConsoleState Console;
SessionState Session;

bool LocalRunAsked() {
  if (Session.Options.longForm) return Session.Options.local;
  return ToUpperAscii(Pf().commandLine).find("LOCAL") != std::string::npos;
}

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
