// SPDX-License-Identifier: MIT
// The sysop chat (F10): both sides type into the same lines until the sysop presses Esc.
// It runs inside the GetInput in which F10 was pressed; that call goes on afterwards with
// its answer, its position and its own timeout, as if nothing had happened.
#include "framework/sysop_chat.h"

#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/text_rules.h"
#include "framework/activity_log.h"
#include "framework/input.h"
#include "framework/state.h"
#include "framework/status.h"
#include "framework/sysop_console.h"
#include "framework/watch_state.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "screen/display.h"
#include "terminal/local_screen.h"

namespace lintel {

namespace {

constexpr int kMinutesPerDay = 1440;

int ClockMinutes() {
  LocalDateTime now = Pf().clock->Now();
  return now.hour * 60 + now.minute;
}

}  // namespace

void SysopChat() {
  LocationMarker marker(9906);
  const std::string stageWas = Console.DoorStage;
  SetDoorStage(kStageChat);
  const int16_t localDisplayWas = Caller.LocalDisplayOn;
  Caller.LocalDisplayOn = -1;
  // With the display off the window is still F9's rows 1-25, and with the status line off
  // nothing narrows it again: the chat would write each new line over the last on row 23.
  if (localDisplayWas == 0) Pf().screen->SetWindow(1, kTextRows);
  const InterruptedInput interrupted;

  ClearScreen(kBlack);
  DisplayText("Sysop CHAT active at " + CurrentTimeText(),
              {.fg = kWhite, .row = Output.CurrentRow, .column = Output.CurrentColumn, .newLine = 1});
  const int chatStart = ClockMinutes();
  LogActivity("sysop chat begun");
  Console.ChatActive = 1;
  Output.CurrentRow = 3;
  Output.CurrentColumn = 1;
  // The interrupted answer is kept aside; only the sysop's Esc ends the loop.
  Input.InputResult.clear();
  for (;;) {
    Pf().screen->SetCursor(Output.CurrentRow, Output.CurrentColumn);
    if (Input.InputResult == Output.Esc) break;
    GetInput({.echoFg = kLightGreen, .autoEnter = 1, .promptFg = kLightCyan, .echo = 1});
  }

  Input.InputResult.clear();
  NewLines(2);
  DisplayText("Sysop CHAT ended at " + CurrentTimeText(),
              {.fg = kWhite, .row = Output.CurrentRow, .column = Output.CurrentColumn, .newLine = 1});
  int chatMinutes = ClockMinutes() - chatStart;
  if (chatMinutes < 0) chatMinutes += kMinutesPerDay;
  // The chat is the sysop's doing: its minutes are not charged to the caller.
  Caller.SysopTimeAdjust = static_cast<int16_t>(Caller.SysopTimeAdjust - chatMinutes);
  LogActivity("sysop chat ended after " + std::to_string(chatMinutes) + " minutes");
  RefreshStatus();
  Console.ChatActive = 0;

  Caller.LocalDisplayOn = localDisplayWas;
  if (localDisplayWas == 0) {
    LocalScreen& screen = *Pf().screen;
    screen.SetColour(kGreyOnBlack);
    screen.SetWindow(1, kScreenRows);
    screen.Clear();
  }
  PressEnter();
  interrupted.Restore();
  SetDoorStage(stageWas);
}

}  // namespace lintel
