// SPDX-License-Identifier: MIT
// The sysop's shell (F5): the command interpreter with the terminal handed over, then
// the caller's screen put back. It is started without any command line, so nothing the
// caller or a drop file says can reach it.
#include "framework/sysop_shell.h"

#include <string>

#include "framework/activity_log.h"
#include "framework/input.h"
#include "framework/session_times.h"
#include "framework/state.h"
#include "framework/sysop_console.h"
#include "framework/watch_state.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "platform/sysop_trace.h"
#include "platform/system.h"
#include "screen/display.h"
#include "terminal/local_screen.h"

namespace lintel {

void SysopShell() {
  LocationMarker marker(9906);
  // F5 from a viewer of a door without a terminal of its own: there is nowhere to run a
  // shell, and the caller's session must not end for it.
  if (!Pf().system->CanRunCommandInterpreter()) {
    TraceForSysop("F5: no sysop terminal to run the shell on");
    return;
  }
  const std::string stageWas = Console.DoorStage;
  SetDoorStage(kStageShell);
  const InterruptedInput interrupted;

  NewLines(1);
  DisplayText("Sysop has exited to DOS ...", {.fg = kLightRed, .newLine = 1});
  NewLines(1);

  LocalScreen& screen = *Pf().screen;
  screen.SetWindow(1, kScreenRows);
  screen.SetColour(kGreyOnBlack);
  screen.Clear();
  // Nothing is read from the caller and no watchdog runs until the sysop leaves it;
  // a failure to start it is a run-time failure for the error trap.
  LogActivity("sysop shell begun");
  Pf().system->RunCommandInterpreter();
  LogActivity("sysop shell ended");
  screen.Clear();
  // Back to the text area even when the status line is off and nothing repaints it,
  // so the local screen scrolls rows 1 to 23 as the caller's does.
  screen.SetWindow(1, kTextRows);
  Input.LastKeyTime = SecondsSinceMidnight();

  ClearScreen(kBlack);
  NewLines(2);
  DisplayText("I'm back. Thanks for waiting!", {.fg = kLightCyan, .newLine = 1, .centre = 1});
  PressEnter();
  interrupted.Restore();
  SetDoorStage(stageWas);
}

}  // namespace lintel
