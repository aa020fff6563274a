// SPDX-License-Identifier: MIT
// The sysop's keys and the repaint of a saved screen after a chat or a shell.
// Keys arrive here only from the local keyboard (GetInput hands them over); nothing
// the caller sends becomes a sysop key.
#include "framework/sysop_console.h"

#include <string>

#include "dropfiles/caller_record.h"
#include "framework/activity_log.h"
#include "framework/session_end.h"
#include "framework/state.h"
#include "framework/status.h"
#include "framework/status_line.h"
#include "framework/sysop_chat.h"
#include "framework/sysop_shell.h"
#include "framework/watch_state.h"
#include "platform/steps.h"
#include "screen/display.h"
#include "screen/local_video.h"
#include "terminal/local_screen.h"
#include "terminal/pc_keys.h"

namespace lintel {

namespace {

// Turns one key code at a time into a change to the shared Caller record, a status repaint, or a
// nested chat or shell, then publishes the result to the watch viewers. HandleSysopKey runs inside
// GetInput and the chat calls GetInput again, so the two can nest. Chat and shell hold an
// InterruptedInput, built before they draw; its Restore replays the saved cells through
// RepaintSavedScreen.
constexpr int32_t kEscKey = 27;
// clang-format off
constexpr int32_t kUp    = KeyCode(kScanUp);
constexpr int32_t kDown  = KeyCode(kScanDown);
constexpr int32_t kRight = KeyCode(kScanRight);
constexpr int32_t kLeft  = KeyCode(kScanLeft);
constexpr int32_t kHome  = KeyCode(kScanHome);
constexpr int32_t kF3    = KeyCode(kScanF3);
constexpr int32_t kF4    = KeyCode(kScanF4);
constexpr int32_t kF5    = KeyCode(kScanF5);
constexpr int32_t kF7    = KeyCode(kScanF7);
constexpr int32_t kF8    = KeyCode(kScanF8);
constexpr int32_t kF9    = KeyCode(kScanF9);
constexpr int32_t kF10   = KeyCode(kScanF10);
constexpr int32_t kAltX  = KeyCode(AltScanCode('x'));
constexpr int32_t kAltN  = KeyCode(AltScanCode('n'));
// clang-format on

int16_t Toggled(int16_t flag) { return flag == -1 ? 0 : -1; }

// F3, F4 and F7: the flag flipped, then the key help shown with its new state.
void ToggleAndShowHelp(int16_t& flag) {
  // On is -1, and any other value counts as off: 0 and 1 both become -1.
  flag = Toggled(flag);
  // Cleared first so that ToggleHelpLine shows the help even when it is already up, instead of
  // going back to the status line.
  Console.HelpLineShown = 0;
  ToggleHelpLine();
}

// ALT-N and ALT-X: the PCBoard families' flag for the next caller.
void ToggleNextFlag(const char* letter) {
  // Both letters share one field: ALT-N then ALT-X leaves "X", and a second ALT-X leaves a blank.
  if (IsPcboardFamily(Caller.DropFileKind))
    Caller.SysopNextFlag = Caller.SysopNextFlag == letter ? " " : letter;
  if (Caller.LocalDisplayOn != 0) RefreshStatus();
}

void LogTimeChanged() {
  LogActivity("time changed by the sysop: " + std::to_string(Caller.TimeLeftMinutes) + " minutes left");
}
void LogLevelChanged() { LogActivity("level changed by the sysop: " + std::to_string(Caller.SecurityLevel)); }

struct Run {
  std::string text;
  int16_t fg = 0, bg = 0, blink = 0;
};

// The attribute is the cell's high byte. A foreground above 15 carries blink: 30 becomes colour 14
// with blink 1.
void CellColours(uint16_t cell, int16_t& fg, int16_t& bg, int16_t& blink) {
  SplitAttribute(fg, bg, static_cast<int16_t>(cell >> 8));
  blink = fg > 15 ? 1 : 0;
  if (blink != 0) fg = static_cast<int16_t>(fg - 16);
}

char CellCharacter(uint16_t cell) { return static_cast<char>(cell & 0xFF); }

}  // namespace

void HandleSysopKey(int32_t keyCode) {
  switch (keyCode) {
    case kUp:
      // Lowering the adjustment gives the caller time, just as SysopChat subtracts its own
      // minutes.
      Caller.SysopTimeAdjust = static_cast<int16_t>(Caller.SysopTimeAdjust - 5);
      RefreshStatus();
      LogTimeChanged();
      break;
    case kDown:
      Caller.SysopTimeAdjust = static_cast<int16_t>(Caller.SysopTimeAdjust + 5);
      RefreshStatus();
      LogTimeChanged();
      break;
    case kRight:
      ++Caller.SecurityLevel;
      RefreshStatus();
      LogLevelChanged();
      break;
    case kLeft:
      --Caller.SecurityLevel;
      RefreshStatus();
      LogLevelChanged();
      break;
    case kEscKey:
      // Only sets the answer; SysopChat's loop compares it with Output.Esc once its GetInput
      // returns.
      if (Console.ChatActive == 1) Input.InputResult = Output.Esc;
      break;
    case kHome:
      ToggleHelpLine();
      break;
    case kF3:
      ToggleAndShowHelp(Caller.PrinterOn);
      break;
    case kF4:
      ToggleAndShowHelp(Caller.PageBellOn);
      break;
    case kF5:
      SysopShell();
      break;
    case kF7:
      ToggleAndShowHelp(Caller.CallerAlarmOn);
      break;
    case kF8:
      LogActivity("ended by the sysop");
      EndSession("Y");
    case kF9:
      ToggleLocalDisplay();
      break;
    case kF10:
      // Keys pressed during a chat also arrive here, so the flag keeps F10 from starting a second
      // chat inside the first.
      if (Console.ChatActive == 0) SysopChat();
      break;
    case kAltX:
      ToggleNextFlag("X");
      break;
    case kAltN:
      ToggleNextFlag("N");
      break;
    default:
      break;
  }
  PublishWatchState();  // the viewers see the key's effect now, not at the door's next wake-up
}

void RepaintSavedScreen(const ScreenBuffer& buffer) {
  LocationMarker marker(9955);
  ClearScreen(kBlack);
  Run run;
  // Starting with the first cell's colours makes that cell extend the run.
  CellColours(buffer[0], run.fg, run.bg, run.blink);
  marker.Set(9967);
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      // Rows are kScreenColumns cells apart, counted from 0: with 80 columns, row 2 column 1 is
      // cell 80.
      uint16_t cell = buffer[(row - 1) * kScreenColumns + column - 1];
      int16_t fg, bg, blink;
      CellColours(cell, fg, bg, blink);
      if (fg == run.fg && bg == run.bg && blink == run.blink) {
        run.text += CellCharacter(cell);
        continue;
      }
      DisplayText(run.text, {.fg = run.fg, .bg = run.bg, .blink = run.blink});
      // The cell that breaks a run is drawn alone and the next run starts empty in its colours:
      // white "ab" then red "cd" goes out as "ab", "c", "d".
      DisplayText(std::string(1, CellCharacter(cell)), {.fg = fg, .bg = bg, .blink = blink});
      run = Run{"", fg, bg, blink};
    }
    marker.Set(9970);
    // No new line after the last row, which would scroll row 1 out of the text area.
    DisplayText(run.text, {.fg = run.fg, .bg = run.bg, .blink = run.blink, .newLine = row < kTextRows});
    run.text.clear();
    marker.Set(9967);
  }
}

InterruptedInput::InterruptedInput()
    : row_(Output.CurrentRow), column_(Output.CurrentColumn), answer_(Input.InputResult) {
  SaveScreen(screen_, 0, 1);
}

void InterruptedInput::Restore() const {
  RepaintSavedScreen(screen_);
  // Repainting moves the output position, so the saved row and column go back only afterwards; the
  // empty DisplayText is then given that position.
  Output.CurrentRow = row_;
  Output.CurrentColumn = column_;
  DisplayText("", {.fg = kWhite, .row = Output.CurrentRow, .column = Output.CurrentColumn});
  Input.InputResult = answer_;
}

}  // namespace lintel
