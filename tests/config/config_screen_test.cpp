// SPDX-License-Identifier: MIT
#include "config/config_screen.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lintel {

// Compares the exact bytes a ConfigScreen writes to a stream in its two modes, chosen by the
// constructor's flag. With true it sends cursor positions and colours; with false it sends text
// and line ends alone. Each screen test plays a short dialogue and checks the whole stream at the
// end, so one stray byte or a changed order of calls fails it.
#define ESC "\x1b"

// PC colours keep blue in bit 0 and red in bit 2, the reverse of ANSI, and 8 adds brightness.
// Background 12 is 8 + 4, bright red, so it becomes 100 + 1 = 101.
TEST(TerminalColour, MapsPcColourNumbers) {
  struct Case {
    int foreground, background;
    const char* sequence;
  };
  // clang-format off
  const Case kCases[] = {
      {15, 1,  ESC "[0;97;44m"},   // title: bright white on blue
      {15, 0,  ESC "[0;97;40m"},
      {13, 0,  ESC "[0;95;40m"},   // examples: light magenta
      {3,  0,  ESC "[0;36;40m"},   // "Saving ...": cyan
      {5,  0,  ESC "[0;35;40m"},
      {6,  0,  ESC "[0;33;40m"},   // brown is ANSI yellow
      {15, 12, ESC "[0;97;101m"},  // closing frame: light red background
      {7,  0,  ESC "[0;37;40m"},
      {99, -4, ESC "[0;97;40m"},   // brought into range
  };
  // clang-format on
  for (const Case& c : kCases)
    EXPECT_EQ(c.sequence, TerminalColour(c.foreground, c.background)) << c.foreground << "," << c.background;
}

TEST(ConfigScreen, AnsiPositionsColoursAndUtf8) {
  std::ostringstream out;
  ConfigScreen screen(out, true);
  screen.Locate(3, 1);
  screen.PrintLine("\xBA X \xBA");
  screen.BlankRow(9);
  screen.Locate(15, 10);
  // The literal is split after \x1b because B is a hex digit and would otherwise become part of
  // the escape.
  screen.PrintLine("Saving as ",
                   "A\x1b"
                   "B");
  screen.Locate(9, 1);
  screen.Prompt("ENTER ? ");
  screen.AnswerTaken("typed", false);
  screen.Finish(true);
  EXPECT_EQ(ESC "[3;1H\u2551 X \u2551\r\n" ESC "[9;1H" + std::string(73, ' ') +
                "\r\n" ESC "[15;10HSaving as A?B\r\n" ESC "[9;1HENTER ? " ESC "[K" ESC "[17;1H" ESC "[0m",
            out.str());
}

TEST(ConfigScreen, PlainOutputJoinsTextsOfOneRow) {
  std::ostringstream out;
  ConfigScreen screen(out, false);
  screen.SetColour(15, 0);
  screen.Clear();
  screen.BlankRow(10);
  screen.Locate(10, 1);
  screen.PrintLine("EXAMPLE:");
  // "EXAMPLE:" fills columns 1 to 8, so a single blank brings the second text to column 10 of the
  // same output line.
  screen.Locate(10, 10);
  screen.PrintLine("SFDOORS.DAT");
  screen.Locate(9, 1);
  screen.Prompt("ENTER ? ");
  screen.AnswerTaken("answer", true);
  screen.Locate(11, 1);
  screen.PrintLine("");
  screen.Locate(15, 10);
  screen.PrintLine("\xC9\xBB");
  screen.Finish(false);
  EXPECT_EQ("EXAMPLE: SFDOORS.DAT\nENTER ? answer\n\n\u2554\u2557\n", out.str());
}

}  // namespace lintel
