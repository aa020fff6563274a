// SPDX-License-Identifier: MIT
// The sysop's keys, the shell and the repaint of a saved screen, on the fake platform.
#include "framework/sysop_console.h"

#include <gtest/gtest.h>

#include <string>

#include "dropfiles/caller_record.h"
#include "framework/error_trap.h"
#include "framework/input.h"
#include "framework/session_times.h"
#include "framework/startup.h"
#include "framework/state.h"
#include "framework/status.h"
#include "platform/failure.h"
#include "screen/display.h"
#include "support/session_fixture.h"
#include "terminal/pc_keys.h"

namespace lintel {

namespace {

// A key as the keyboard delivers it: one character, or 0 and the scan code.
std::string Key(int32_t code) {
  if (code < 256) return std::string(1, static_cast<char>(code));
  return ExtendedKey(static_cast<uint8_t>(code >> 8));
}

// A remote caller on a PCBoard node with 60 minutes, in the door since 10:31.
class ConsoleTest : public SessionTest {
 protected:
  ConsoleTest() {
    Caller.DropFileKind = DropFileKind::kPcboardSys;
    Caller.LocalMode = 0;
    Caller.ConnectSpeed = "2400";
    Caller.AnsiOn = -1;
    Caller.ColourOn = -1;
    Caller.LocalDisplayOn = -1;
    Caller.NodeNumber = 3;
    Caller.UserFullName = "ANN LEE";
    Caller.LogonTimeText = "10:31";
    Caller.SecurityLevel = 110;
    Caller.PageBellOn = -1;
    Caller.SysopNextFlag = " ";
    Caller.TimeLeftAtStart = 60;
    Caller.BbsName = "Harbor BBS";
    Session.DoorName = "HARBORBELL";
    Session.DoorVersion = "1.0";
    Caller.DoorStartMinutes = 10 * 60 + 31;
    Caller.LogonMinutes = 10 * 60 + 31;
    SetAfterClearHook(RefreshStatus);  // as start-up installs it
    RefreshStatus();
    uint16_t word = 0;
    line.Open(1, word, 0, 0, 0, 3, false);
    ArmCarrierWatch(true);
  }
  std::string Text(int row, int column, size_t length) const {
    return screen.Cells().RowText(row).substr(column - 1, length);
  }
  // "Answer: " at row 5, then GetInput as the door asks, under the error trap; 42 when
  // the answer came back.
  int Ask(int32_t timeoutSeconds = 0) {
    static int32_t timeout;
    timeout = timeoutSeconds;
    return RunWithErrorTrap([] {
      DisplayText("Answer: ", {.fg = 14, .row = 5, .column = 1});
      GetInput({.timeoutSeconds = timeout, .echoFg = 4, .autoEnter = 1, .promptFg = 15, .echo = 1});
      throw ProgramExit{42};
    });
  }
};

TEST_F(ConsoleTest, KeyTable) {
  constexpr DropFileKind kPcb = DropFileKind::kPcboardSys, kUsers = DropFileKind::kUsersSys,
                         kDoor = DropFileKind::kDoorSys;
  struct Case {
    const char* name;
    int32_t key;
    DropFileKind kind;
    int16_t timeAdjust;
    int32_t level;
    int16_t printer, pageBell, alarm, helpShown;
    const char* nextFlag;
    int row, column;
    const char* shown;
  };
  // The time left at start drops to 40 just before each key: a refreshed status line
  // shows it, one that was not refreshed still shows 60.
  const Case cases[] = {
      {"up", KeyCode(kScanUp), kPcb, -5, 110, 0, -1, 0, 0, " ", 25, 71, " 45"},
      {"down", KeyCode(kScanDown), kPcb, 5, 110, 0, -1, 0, 0, " ", 25, 71, " 35"},
      {"right", KeyCode(kScanRight), kPcb, 0, 111, 0, -1, 0, 0, " ", 25, 15, "Sec(0)=111  Times"},
      {"left", KeyCode(kScanLeft), kPcb, 0, 109, 0, -1, 0, 0, " ", 25, 15, "Sec(0)=109  Times"},
      {"esc outside a chat", 27, kPcb, 0, 110, 0, -1, 0, 0, " ", 25, 71, " 60"},
      {"home", KeyCode(kScanHome), kPcb, 0, 110, 0, -1, 0, 1, " ", 25, 1, "  F3=Print[N]  F4=Page[Y]"},
      {"f3", KeyCode(kScanF3), kPcb, 0, 110, -1, -1, 0, 1, " ", 25, 11, "[Y]"},
      {"f4", KeyCode(kScanF4), kPcb, 0, 110, 0, 0, 0, 1, " ", 25, 23, "[N]"},
      {"f7", KeyCode(kScanF7), kPcb, 0, 110, 0, -1, -1, 1, " ", 25, 46, "[Y]"},
      {"alt-x", KeyCode(AltScanCode('x')), kPcb, 0, 110, 0, -1, 0, 0, "X", 24, 74, "X10:31"},
      {"alt-n", KeyCode(AltScanCode('n')), kUsers, 0, 110, 0, -1, 0, 0, "N", 24, 74, "N10:31"},
      {"alt-x on door.sys", KeyCode(AltScanCode('x')), kDoor, 0, 110, 0, -1, 0, 0, " ", 25, 71, " 40"},
      {"alt-n on door.sys", KeyCode(AltScanCode('n')), kDoor, 0, 110, 0, -1, 0, 0, " ", 25, 71, " 40"},
      {"f1", KeyCode(kScanF1), kPcb, 0, 110, 0, -1, 0, 0, " ", 25, 71, " 60"},
      {"f2", KeyCode(kScanF2), kPcb, 0, 110, 0, -1, 0, 0, " ", 25, 71, " 60"},
      {"f6", KeyCode(kScanF6), kPcb, 0, 110, 0, -1, 0, 0, " ", 25, 71, " 60"},
      {"letter", 'a', kPcb, 0, 110, 0, -1, 0, 0, " ", 25, 71, " 60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Caller.SysopTimeAdjust = 0;
    Caller.SecurityLevel = 110;
    Caller.PrinterOn = 0;
    Caller.PageBellOn = -1;
    Caller.CallerAlarmOn = 0;
    Caller.SysopNextFlag = " ";
    Caller.DropFileKind = c.kind;
    Caller.TimeLeftAtStart = 60;
    RefreshStatus();
    Caller.TimeLeftAtStart = 40;

    HandleSysopKey(c.key);
    EXPECT_EQ(c.timeAdjust, Caller.SysopTimeAdjust);
    EXPECT_EQ(c.level, Caller.SecurityLevel);
    EXPECT_EQ(c.printer, Caller.PrinterOn);
    EXPECT_EQ(c.pageBell, Caller.PageBellOn);
    EXPECT_EQ(c.alarm, Caller.CallerAlarmOn);
    EXPECT_EQ(c.helpShown, Console.HelpLineShown);
    EXPECT_EQ(c.nextFlag, Caller.SysopNextFlag);
    EXPECT_EQ(c.shown, Text(c.row, c.column, std::string(c.shown).size()));
  }
  EXPECT_EQ("", line.Sent());  // none of it reaches the caller
}

TEST_F(ConsoleTest, FlagKeysToggleBackAndNeedTheDisplayOnToRefresh) {
  HandleSysopKey(KeyCode(AltScanCode('x')));
  HandleSysopKey(KeyCode(AltScanCode('n')));  // N replaces X
  EXPECT_EQ("N", Caller.SysopNextFlag);
  HandleSysopKey(KeyCode(AltScanCode('n')));
  EXPECT_EQ(" ", Caller.SysopNextFlag);

  HandleSysopKey(KeyCode(kScanF3));
  HandleSysopKey(KeyCode(kScanF3));
  EXPECT_EQ(0, Caller.PrinterOn);
  EXPECT_EQ(1, Console.HelpLineShown);  // each toggle shows the help with the new state
  EXPECT_EQ("[N]", Text(25, 11, 3));

  Caller.PrinterOn = 1;  // anything but -1 toggles to -1
  HandleSysopKey(KeyCode(kScanF3));
  EXPECT_EQ(-1, Caller.PrinterOn);

  Caller.LocalDisplayOn = 0;
  Caller.TimeLeftAtStart = 20;
  HandleSysopKey(KeyCode(AltScanCode('x')));
  EXPECT_EQ(60, Caller.TimeLeftMinutes);  // no RefreshStatus with the display off
}

TEST_F(ConsoleTest, UpTwiceGivesTenMinutesAtOnce) {
  keyboard.Press(1000, Key(KeyCode(kScanUp)));
  keyboard.Press(2000, Key(KeyCode(kScanUp)));
  line.Arrive(3000, "y\r");
  EXPECT_EQ(42, Ask());
  EXPECT_EQ("y", Input.InputResult);
  EXPECT_EQ(-10, Caller.SysopTimeAdjust);
  EXPECT_EQ(70, Caller.TimeLeftMinutes);
  EXPECT_EQ(" 70", Text(25, 71, 3));
}

TEST_F(ConsoleTest, TheCallersEscapeSequencesAreNeverSysopKeys) {
  // Arrows, Home, F3, F5, F8, F9, F10 and Alt-X as terminals send them, and the PC's own
  // extended form (0 and the scan code).
  std::string keys = "\x1b[A\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[1~\x1bOR\x1b[15~\x1b[19~\x1b[20~\x1b[21~\x1bx";
  for (uint8_t scanCode : {kScanUp, kScanF8, kScanF9, kScanF10, kScanF5}) keys += ExtendedKey(scanCode);
  keys += '\x1b';
  line.Arrive(1000, keys + "\r");
  ScreenCells statusBefore = screen.Cells();
  EXPECT_EQ(42, Ask());
  EXPECT_EQ(0, Caller.SysopTimeAdjust);
  EXPECT_EQ(110, Caller.SecurityLevel);
  EXPECT_EQ(-1, Caller.LocalDisplayOn);
  EXPECT_EQ(0, Console.HelpLineShown);
  EXPECT_EQ(" ", Caller.SysopNextFlag);
  EXPECT_EQ(0, system.shellRuns);
  EXPECT_EQ(std::string::npos, line.Sent().find("Sysop CHAT"));
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(statusBefore.At(24, column), screen.Cells().At(24, column));
    EXPECT_EQ(statusBefore.At(25, column), screen.Cells().At(25, column));
  }
}

TEST_F(ConsoleTest, DumpEndsTheSessionWithTheGoodbye) {
  Caller.DropFileKind = DropFileKind::kChainTxt;  // nothing to write back
  keyboard.Press(1000, Key(KeyCode(kScanF8)));
  EXPECT_EQ(0, Ask());
  EXPECT_NE(std::string::npos, line.Sent().find("Thank you for using"));
  EXPECT_FALSE(line.IsOpen());
}

TEST_F(ConsoleTest, ShellHandsOverAndTheQuestionGoesOn) {
  Console.StatusLineOff = -1;  // as the door runs
  ScreenCells duringShell;
  int windowBottomDuringShell = 0;
  system.onShell = [&] {
    duringShell = screen.Cells();
    windowBottomDuringShell = screen.WindowBottom();
    clock.Advance(6 * 60 * 1000);  // longer than the keyboard timeout
  };
  screenWatch.Watch("I'm back. Thanks for waiting!");
  line.Arrive(1000, "ab");
  keyboard.Press(2000, Key(KeyCode(kScanF5)));
  line.Arrive(2000 + 6 * 60 * 1000 + 1000, "\r");  // the pause after the shell
  line.Arrive(2000 + 6 * 60 * 1000 + 2000, "cd\r");

  EXPECT_EQ(42, Ask());
  EXPECT_EQ(1, system.shellRuns);
  EXPECT_EQ("abcd", Input.InputResult);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(std::string(80, ' '), duringShell.RowText(row));
  EXPECT_EQ(25, windowBottomDuringShell);

  const std::string& sent = line.Sent();
  size_t exited = sent.find("Sysop has exited to DOS ...");
  size_t back = sent.find("\x1b[3;25f\x1b[1;36;40mI'm back. Thanks for waiting!");  // centred on row 3
  ASSERT_NE(std::string::npos, exited);
  ASSERT_NE(std::string::npos, back);
  EXPECT_LT(exited, back);
  EXPECT_NE(std::string::npos, sent.find("nswer: ", back));  // repainted ('A' goes alone: a new colour)
  EXPECT_TRUE(screenWatch.Saw("I'm back. Thanks for waiting!"));
  EXPECT_EQ(std::string::npos, sent.find("Keyboard timeout"));

  EXPECT_EQ("Answer: abcd", Text(5, 1, 12));
  EXPECT_EQ(23, screen.WindowBottom());  // the text area scrolls as before
  // The shell's minutes are the caller's own.
  EXPECT_EQ(0, Caller.SysopTimeAdjust);
  UpdateSessionTimes();
  EXPECT_EQ(54, Caller.TimeLeftMinutes);
}

TEST_F(ConsoleTest, AShellThatCannotStartIsAFatalErrorInTheInputStretch) {
  system.onShell = [] { throw RuntimeFailure(57, "RunCommandInterpreter", "/bin/sh", "cannot start"); };
  keyboard.Press(1000, Key(KeyCode(kScanF5)));
  EXPECT_EQ(0, Ask());
  EXPECT_NE(std::string::npos, ErrorLog().find("Lintel: ERROR #  57  in Line 9906  ON 12-21-1993"));
}

// A saved screen with every colour, blinking and not, in runs of varying length.
ScreenBuffer Pattern() {
  ScreenBuffer buffer{};
  for (int i = 0; i < 2000; ++i) {
    int character = 32 + (i * 7) % 223;
    if (character >= 127) ++character;  // no DEL
    int attribute = (i / 5 + i / 80) % 256;
    buffer[i] = static_cast<uint16_t>(attribute << 8 | character);
  }
  return buffer;
}

TEST_F(ConsoleTest, RepaintShowsRowsOneToTwentyThreeOnBothScreens) {
  const ScreenBuffer buffer = Pattern();
  RepaintSavedScreen(buffer);
  for (int row = 1; row <= 23; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(buffer[(row - 1) * 80 + column - 1], screen.Cells().At(row, column))
          << "row " << row << " column " << column;
  EXPECT_EQ("HOME=Help", Text(25, 60, 9));  // the status rows are ClearScreen's

  // A plain caller gets the bare text, a line end after each row but the last.
  Caller.AnsiOn = 0;
  line.ClearSent();
  RepaintSavedScreen(buffer);
  std::string expected = "\f";
  for (int i = 0; i < 1840; ++i) {
    expected += static_cast<char>(buffer[i] & 0xFF);
    if (i % 80 == 79 && i < 1839) expected += "\r\n";
  }
  EXPECT_EQ(expected, line.Sent());
}

}  // namespace

}  // namespace lintel
