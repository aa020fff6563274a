// SPDX-License-Identifier: MIT
// The sysop's status line and key help, cell by cell, and the local display switch.
#include "framework/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "dropfiles/caller_record.h"
#include "framework/state.h"
#include "framework/status.h"
#include "framework/sysop_console.h"
#include "screen/display.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

// Text-mode attributes: the high digit is the background, the low one the foreground. 0x4E is
// yellow on red, 0x07 is grey on black, and 0xF0 is the bar's 0x70 with the blink bit 0x80 added.
constexpr uint8_t kBar = 0x70, kNode = 0x4E, kBlinking = 0xF0, kPlain = 0x07;

std::string Blanks(size_t count) { return std::string(count, ' '); }

// A PCBoard caller on node 5 at 10:31, logged on at 10:05.
class StatusLineTest : public SessionTest {
 protected:
  StatusLineTest() { SetUpCaller(); }
  // Kept apart from the constructor so that a table test can start each case afresh.
  void SetUpCaller() {
    // Replacing the whole record drops whatever an earlier case changed, including fields not set
    // below. The Session and Output globals are not replaced; only the members named here are set
    // again.
    Caller = CallerRecord{};
    Caller.DropFileKind = DropFileKind::kPcboardSys;
    Caller.NodeNumber = 5;
    Caller.ConnectSpeed = "14400";
    Caller.ErrorCorrected = -1;
    Caller.UserFullName = "JOHN DOE";
    Session.DoorName = "HARBORBELL";
    Session.DoorVersion = "1.0";
    Caller.MinutesUsed = 45;
    Caller.SysopNextFlag = "X";
    Caller.LogonTimeText = "10:05";
    Caller.AnsiOn = -1;
    Caller.LocalDisplayOn = -1;
    Caller.LastCallDate = "12-20-93";
    Caller.SecurityLevel = 110;
    Caller.TimesOn = 7;
    Caller.UploadCount = 3;
    Caller.DownloadCount = 12;
    Caller.TimeLeftMinutes = 60;
    // Where the caller's output stands. Painting has to bring the cursor back to this place, so it
    // is chosen away from the corner.
    Output.CurrentRow = 7;
    Output.CurrentColumn = 12;
  }
  std::string Row(int row) const { return screen.Cells().RowText(row); }
  // The attributes of one row, a cell each, where they differ from the grey bar.
  std::string Attributes(int row) const {
    std::string marks;
    for (int column = 1; column <= 80; ++column) {
      uint8_t attribute = screen.Cells().AttributeAt(row, column);
      // An attribute outside the three expected ones becomes a question mark, so a wrong colour
      // shows up at its column when the strings are compared.
      marks += attribute == kBar ? '.' : attribute == kNode ? 'n' : attribute == kBlinking ? 'b' : '?';
    }
    return marks;
  }
  // Columns count from 1 as on the screen, while substr counts from 0.
  std::string Text(int row, int column, size_t length) const { return Row(row).substr(column - 1, length); }
};

TEST_F(StatusLineTest, PaintsBothRowsCellByCell) {
  // Set beforehand so that the check for 0 further down proves that painting the status line
  // resets it.
  Console.HelpLineShown = 1;
  PaintStatusLine();
  // The fields have fixed places: the door's name starts at column 33, the minutes used end at 73,
  // the flag is at 74 and the logon time fills 75 to 79. The pieces add up to exactly 80 cells.
  EXPECT_EQ("5 (14400E) JOHN DOE" + Blanks(13) + "HARBORBELL1.0" + Blanks(25) + " 45" + "X" + "10:05" + " ",
            Row(24));
  EXPECT_EQ(
      "G "
      "(12-20-93)  "
      "Sec(0)=110"
      "  "
      "Times On= 7 "
      "  Up:Dn=3:12" +
          Blanks(9) + "HOME=Help" + Blanks(2) + " 60" + " " + "10:31" + " ",
      Row(25));
  EXPECT_EQ("nn" + std::string(71, '.') + "b" + std::string(6, '.'), Attributes(24));
  EXPECT_EQ(std::string(80, '.'), Attributes(25));

  EXPECT_EQ(0, Console.HelpLineShown);
  EXPECT_EQ(1, screen.WindowTop());
  // The scrolling window ends above the two status rows, so the caller's output cannot scroll them
  // away.
  EXPECT_EQ(23, screen.WindowBottom());
  EXPECT_EQ(0x0F, screen.Colour());
  EXPECT_EQ(7, screen.CursorRow());
  EXPECT_EQ(12, screen.CursorColumn());
  EXPECT_TRUE(screen.Cells().cursorShown);
  EXPECT_EQ("", line.Sent());  // the caller never sees rows 24 and 25
}

TEST_F(StatusLineTest, FieldsThatChangeTheirForm) {
  // A plain function pointer is enough because the lambdas capture nothing and change only global
  // state.
  struct Case {
    const char* name;
    void (*set)();
    int row, column;
    const char* text;
  };
  // The minutes grow to the left from a fixed right edge at column 73: 1234 fills 70 to 73, while
  // 999 starts at 71. Times On grows to the right instead, with a comma from 1000 on, and pushes
  // Up:Dn along. The 30-letter name fills columns 12 to 41, so the door's name moves from 33 to
  // 44.
  const Case cases[] = {
      {"two-digit node", [] { Caller.NodeNumber = 12; }, 24, 1, "12(14400E)"},
      {"local run has no E", [] { Caller.LocalMode = 1; }, 24, 1, "5 (14400) JOHN"},
      {"no error correction", [] { Caller.ErrorCorrected = 0; }, 24, 3, "(14400) JOHN"},
      {"minutes used above 999", [] { Caller.MinutesUsed = 1234; }, 24, 69, " 1234X"},
      {"minutes used 999", [] { Caller.MinutesUsed = 999; }, 24, 70, " 999X"},
      {"flag N", [] { Caller.SysopNextFlag = 'N'; }, 24, 74, "N10:05"},
      {"no ANSI", [] { Caller.AnsiOn = 0; }, 25, 1, "A ("},
      {"times on 1234", [] { Caller.TimesOn = 1234; }, 25, 27, "Times On=1,234  Up:Dn=3:12 "},
      {"times on 12345", [] { Caller.TimesOn = 12345; }, 25, 27, "Times On=12,345  Up:Dn=3:12 "},
      {"times on 999", [] { Caller.TimesOn = 999; }, 25, 27, "Times On=999  Up"},
      {"times on 10", [] { Caller.TimesOn = 10; }, 25, 27, "Times On=10  Up"},
      {"times on 1000", [] { Caller.TimesOn = 1000; }, 25, 27, "Times On=1,000  Up"},
      {"time left above 999", [] { Caller.TimeLeftMinutes = 1440; }, 25, 69, " 1440 10:31"},
      {"time left 5", [] { Caller.TimeLeftMinutes = 5; }, 25, 70, "   5 10:31"},
      {"negative level", [] { Caller.SecurityLevel = -3; }, 25, 15, "Sec(0)=-3   Times"},
      // A name that reaches the door's place pushes it two columns past the name.
      {"long name", [] { Caller.UserFullName = std::string(30, 'W'); }, 24, 41, "W  HARBORBELL1.0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpCaller();
    c.set();
    PaintStatusLine();
    // Only as many cells as the expected text has are compared, so a case says nothing about the
    // rest of the row.
    EXPECT_EQ(c.text, Text(c.row, c.column, std::string(c.text).size()));
  }
}

TEST_F(StatusLineTest, NodeColoursAndTheFlagOnlyForPcboardFamilies) {
  Caller.NodeNumber = 12;
  PaintStatusLine();
  EXPECT_EQ("nn" + std::string(71, '.') + "b" + std::string(6, '.'), Attributes(24));

  // The node keeps its colours for this family as well; what goes is the flag at column 74, both
  // its letter and its blinking.
  Caller.DropFileKind = DropFileKind::kDoorSys;  // DOOR.SYS: no flag cell, blank and grey
  PaintStatusLine();
  EXPECT_EQ(" 10:05 ", Text(24, 74, 7));
  EXPECT_EQ("nn" + std::string(78, '.'), Attributes(24));
}

TEST_F(StatusLineTest, LongNamesAreCutAtColumnEightyAndWrittenOver) {
  Caller.UserFullName = std::string(100, 'W');
  // The node and speed take 11 cells, so the name could fill columns 12 to 80. The later fields
  // cover 71 to 79, which leaves 59 letters before them and a single one at column 80.
  PaintStatusLine();
  // The minutes, the flag and the logon time come later and stand over the name.
  EXPECT_EQ("5 (14400E) " + std::string(59, 'W') + " 45X10:05W", Row(24));
  EXPECT_EQ(' ', screen.Cells().CharAt(25, 2));  // nothing ran over into row 25
}

TEST_F(StatusLineTest, ControlBytesInANameAreShownNotObeyed) {
  DisplayText("kept", {.fg = 14, .row = 3, .column = 1});
  Caller.UserFullName = "A\x1b[2JB\a\r\nC";
  PaintStatusLine();
  EXPECT_EQ("(14400E) A\x1b[2JB\a\r\nC ", Text(24, 3, 20));
  EXPECT_EQ("kept", Text(3, 1, 4));
  EXPECT_EQ("G (12-20-93)", Text(25, 1, 12));
  EXPECT_EQ(0, screenWatch.bells);
}

TEST_F(StatusLineTest, KeyHelpForPcboardAndOtherFamilies) {
  // Two switches are on and the page bell stays off, so the help has to show both [Y] and [N].
  Caller.PrinterOn = -1;
  Caller.CallerAlarmOn = -1;
  ToggleHelpLine();
  EXPECT_EQ(1, Console.HelpLineShown);
  // Codes 0x18 to 0x1B are the up, down, right and left arrows of the PC character set. The last
  // is also the escape byte, so it has to reach the screen as a character.
  EXPECT_EQ("5 ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1A = Level+   \x1B = Level- ",
            Row(24));
  EXPECT_EQ("  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display  F10=Chat ", Row(25));
  EXPECT_EQ("nn" + std::string(78, '.'), Attributes(24));
  EXPECT_EQ(std::string(80, '.'), Attributes(25));
  EXPECT_EQ(23, screen.WindowBottom());
  EXPECT_EQ(7, screen.CursorRow());
  EXPECT_TRUE(screen.Cells().cursorShown);

  ToggleHelpLine();  // back to the status line
  EXPECT_EQ(0, Console.HelpLineShown);
  EXPECT_EQ("HOME=Help", Text(25, 60, 9));

  // Outside the PCBoard families the ALT-N and ALT-X entries are missing and the four arrow keys
  // get longer labels; the second row stays the same.
  Caller.DropFileKind = DropFileKind::kDorinfo;
  Caller.NodeNumber = 12;
  ToggleHelpLine();
  EXPECT_EQ("12 \x18 = Add Time     \x19 = Subtract Time     \x1A = Add Level     \x1B = Subtract Level  ",
            Row(24));
  EXPECT_EQ("  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display  F10=Chat ", Row(25));
}

TEST_F(StatusLineTest, HomeAndTogglesPaintNothingWithTheStatusLineOffOrTheDisplayOff) {
  for (int16_t display : {-1, 0}) {
    SCOPED_TRACE(display);
    Caller.LocalDisplayOn = display;
    // Each pass has one of the two reasons not to paint: first the status line is off with the
    // display on, then the display is off with the status line on. Either must be enough alone.
    Console.StatusLineOff = display == 0 ? 0 : -1;
    Caller.PrinterOn = Caller.PageBellOn = Caller.CallerAlarmOn = 0;
    // A copy of all cells, compared after the keys to show that not one was painted although the
    // switches did change.
    ScreenCells before = screen.Cells();
    RefreshStatus();
    HandleSysopKey(0x4700);  // HOME
    EXPECT_EQ(1, Console.HelpLineShown);
    HandleSysopKey(0x4700);
    EXPECT_EQ(0, Console.HelpLineShown);
    HandleSysopKey(0x3D00);  // F3
    // A toggle key turns the help on and leaves it on: F4 and F7 after it do not switch it off
    // again, as a second HOME does.
    EXPECT_EQ(1, Console.HelpLineShown);
    HandleSysopKey(0x3E00);  // F4
    HandleSysopKey(0x4100);  // F7
    EXPECT_EQ(-1, Caller.PrinterOn);
    EXPECT_EQ(-1, Caller.PageBellOn);
    EXPECT_EQ(-1, Caller.CallerAlarmOn);
    EXPECT_EQ(1, Console.HelpLineShown);
    EXPECT_EQ(before.cells, screen.Cells().cells);
    // F3 left the help on, and the next pass expects its first HOME to turn it on from 0.
    Console.HelpLineShown = 0;
  }
}

TEST_F(StatusLineTest, LocalDisplayOffThenOn) {
  DisplayText("earlier output", {.fg = 14, .row = 5, .column = 1});
  PaintStatusLine();

  ToggleLocalDisplay();
  EXPECT_EQ(0, Caller.LocalDisplayOn);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(Blanks(80), Row(row));
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(kPlain, screen.Cells().AttributeAt(row, column));
  }
  EXPECT_FALSE(screen.Cells().cursorShown);
  DisplayText("while off", {.fg = 14, .row = 6, .column = 1});
  EXPECT_FALSE(ScreenShows("while off"));

  ToggleLocalDisplay();
  EXPECT_EQ(-1, Caller.LocalDisplayOn);
  EXPECT_FALSE(ScreenShows("earlier output"));
  EXPECT_FALSE(ScreenShows("while off"));
  EXPECT_EQ("HOME=Help", Text(25, 60, 9));  // RefreshStatus painted the rows again
  EXPECT_EQ(23, screen.WindowBottom());
  DisplayText("after", {.fg = 14});
  EXPECT_EQ("after", Text(6, 10, 5));  // from the output position on

  // With the status line off the rows come back as empty grey bars.
  Console.StatusLineOff = -1;
  ToggleLocalDisplay();
  ToggleLocalDisplay();
  EXPECT_EQ(Blanks(80), Row(24));
  EXPECT_EQ(Blanks(80), Row(25));
  EXPECT_EQ(std::string(80, '.'), Attributes(24));
  EXPECT_EQ(std::string(80, '.'), Attributes(25));
}

}  // namespace

}  // namespace lintel
