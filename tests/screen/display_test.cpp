// SPDX-License-Identifier: MIT
// DisplayText, AnsiColour, StripCodePrefixes, NewLines and ClearScreen on the fake
// platform: the bytes the caller gets and the cells of the local screen.
#include "screen/display.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/status.h"
#include "screen_fixture.h"

namespace lintel {

namespace {

#define LIGHT_RED ESC "[1;31;40m"
#define WHITE ESC "[1;37;40m"
#define GREY ESC "[0;37;40m"

class DisplayTextTest : public ScreenTest {};

const char kPressEnter[] = " Press (%}ENTER}) to Continue ";

void Show(const std::string& text, int16_t fg, int16_t row, int16_t column, int16_t codes = 1) {
  DisplayText(text, {.fg = fg, .row = row, .column = column, .codes = codes});
}

TEST_F(DisplayTextTest, PressEnterToAColourCaller) {
  Show(kPressEnter, 12, 10, 1);
  EXPECT_EQ(ESC "[10;1f" LIGHT_RED " Press (" RESET WHITE ESC "[5;37;40mENTER" RESET LIGHT_RED
                ") to Continue " RESET,
            Sent());
  EXPECT_EQ(" Press (ENTER) to Continue ", LocalText(10, 1, 27));
  for (int column = 1; column <= 27; ++column) {
    SCOPED_TRACE(column);
    // " Press (" takes 8 columns, so ENTER covers 9 to 13. Its attribute is the blink bit 0x80
    // plus bright white 0x0F; the code characters take up no cells.
    EXPECT_EQ(column >= 9 && column <= 13 ? 0x8F : 0x0C, screen.Cells().AttributeAt(10, column));
  }
  EXPECT_EQ(28, Output.CurrentColumn);
  EXPECT_EQ(10, Output.CurrentRow);
}

TEST_F(DisplayTextTest, PressEnterToPlainAndMonochromeCallers) {
  Caller.AnsiOn = 0;
  Show(kPressEnter, 12, 10, 1);
  EXPECT_EQ(" Press (ENTER) to Continue ", Sent());
  EXPECT_EQ(" Press (ENTER) to Continue ", LocalText(10, 1, 27));
  EXPECT_EQ(28, Output.CurrentColumn);

  Caller.AnsiOn = -1;
  // With ANSI on but colour off, the positioning and the final reset remain, while the colour and
  // blink sequences disappear.
  Caller.ColourOn = 0;
  Show(kPressEnter, 12, 11, 1);
  EXPECT_EQ(ESC "[11;1f Press (ENTER) to Continue " RESET, Sent());
}

struct CodeCase {
  const char* name;
  const char* text;
  int16_t fg, blink, codes;
  const char* coloured;  // between the positioning and the final reset
  const char* plain;
};

#define CYAN ESC "[0;36;40m"
#define LIGHT_CYAN ESC "[1;36;40m"
#define YELLOW ESC "[1;33;40m"
// Each row gives one text in both forms. In "@a^b@c^" the second @ returns to the call's own
// colour although the ^ pair is still open, so c is grey and the last ^ merely sets grey again. A
// blinking bright colour is sent first as the plain colour and then with the 5; a blinking dark
// one has only the 5.
const CodeCase kCodeCases[] = {
    {"marker without partner", "a@b", 7, 0, 1, GREY "a@b", "a@b"},
    {"dark", "*@dark@", 7, 0, 1, GREY RESET CYAN "dark" RESET GREY, "dark"},
    {"blink and dark", "%*@x@", 7, 0, 1, GREY RESET ESC "[5;36;40mx" RESET GREY, "x"},
    {"dark and blink", "*%@x@", 7, 0, 1, GREY RESET ESC "[5;36;40mx" RESET GREY, "x"},
    {"blink bright", "%@x@", 7, 0, 1, GREY RESET LIGHT_CYAN ESC "[5;36;40mx" RESET GREY, "x"},
    {"span past the outer pair", "@a^b@c^", 7, 0, 1,
     GREY RESET LIGHT_CYAN "a" RESET LIGHT_RED "b" RESET GREY "c" RESET GREY, "abc"},
    {"blinking call: the tail blinks, the span not", "x^y^z", 14, 1, 1,
     YELLOW ESC "[5;33;40mx" RESET LIGHT_RED "y" RESET YELLOW ESC "[5;33;40mz", "xyz"},
    {"prefix and marker without partner", "50%@ off", 7, 0, 1, GREY "50%@ off", "50 off"},
    {"codes off", "(%}ENTER})", 7, 0, 0, GREY "(%}ENTER})", "(%}ENTER})"},
    {"blink fg 14", "Hi", 14, 1, 0, YELLOW ESC "[5;33;40mHi", "Hi"},
    {"blink fg 3", "Hi", 3, 1, 0, ESC "[5;36;40mHi", "Hi"},
    {"out-of-range fg is white", "Hi", 20, 0, 0, WHITE "Hi", "Hi"},
};

TEST_F(DisplayTextTest, ColourCodes) {
  for (const CodeCase& c : kCodeCases) {
    SCOPED_TRACE(c.name);
    Output = OutputState{};
    DisplayText(c.text, {.fg = c.fg, .blink = c.blink, .row = 5, .column = 1, .codes = c.codes});
    EXPECT_EQ(std::string(ESC "[5;1f") + c.coloured + RESET, Sent());
    EXPECT_EQ(1 + static_cast<int>(strlen(c.plain)), Output.CurrentColumn);
    Caller.AnsiOn = 0;
    DisplayText(c.text, {.fg = c.fg, .blink = c.blink, .row = 5, .column = 1, .codes = c.codes});
    EXPECT_EQ(c.plain, Sent());
    Caller.AnsiOn = -1;
  }
}

// The blink form's "5" adds to what the previous sequence left, whatever SetColour said.
TEST_F(DisplayTextTest, BlinkFormsOnTheLocalScreen) {
  Show("x", 15, 1, 1);
  DisplayText("AB", {.fg = 14, .blink = -1, .row = 2, .column = 1});
  DisplayText("CD", {.fg = 3, .blink = -1, .row = 3, .column = 1});
  EXPECT_EQ(0x8E, screen.Cells().AttributeAt(2, 1));
  EXPECT_EQ(0x83, screen.Cells().AttributeAt(3, 2));
  EXPECT_EQ(0x0F, screen.Colour());  // the drawing colour afterwards
}

TEST_F(DisplayTextTest, Centring) {
  const struct { int length, column; } cases[] = {{30, 25}, {78, 1}, {79, 1}, {80, 1}, {81, 7}};
  for (auto c : cases) {
    SCOPED_TRACE(c.length);
    DisplayText(std::string(c.length, 'x'), {.fg = 7, .row = 4, .column = 7, .centre = 1});
    EXPECT_EQ(std::string(ESC "[4;") + std::to_string(c.column) + "f",
              Sent().substr(0, 5 + std::to_string(c.column).size()));
    EXPECT_EQ(std::min(80, c.column + c.length), Output.CurrentColumn);
  }
  // The visible length counts: colour codes take no columns.
  DisplayText("^" + std::string(30, 'y') + "^", {.fg = 7, .row = 4, .centre = 1, .codes = 1});
  EXPECT_EQ(ESC "[4;25f", Sent().substr(0, 7));
}

TEST_F(DisplayTextTest, PositionsAreHeldToTheTextArea) {
  Show("a", 7, 30, -5);
  EXPECT_EQ(ESC "[23;1f" GREY "a" RESET, Sent());
  EXPECT_EQ('a', screen.Cells().CharAt(23, 1));

  Show("abc", 7, 5, 10);
  // Zero means the current position: three characters from column 10 lead on to column 13.
  Show("de", 7, 0, 0);  // goes on where the last text ended
  EXPECT_EQ(ESC "[5;10f" GREY "abc" RESET ESC "[5;13f" GREY "de" RESET, Sent());
  EXPECT_EQ(15, Output.CurrentColumn);

  Show(std::string(100, 'z'), 7, 6, 1);
  EXPECT_EQ(80, Output.CurrentColumn);
}

TEST_F(DisplayTextTest, LetterCase) {
  const struct {
    int16_t letterCase;
    const char* shown;
  } cases[] = {{1, "HELLO, \x94 WORLD"},
               {-1, "hello, \x94 world"},
               {0, "HeLLo, \x94 World"},
               {2, "HeLLo, \x94 World"}};
  Caller.AnsiOn = 0;
  for (auto c : cases) {
    DisplayText("HeLLo, \x94 World", {.fg = 7, .row = 1, .column = 1, .letterCase = c.letterCase});
    EXPECT_EQ(c.shown, Sent());
  }
}

TEST_F(DisplayTextTest, BeepGoesToTheCallerOnly) {
  struct BellCounter : ScreenMirror {
    void Present(const ScreenCells&) override {}
    void Bell() override { ++bells; }
    int bells = 0;
  } mirror;
  screen.Attach(&mirror);
  DisplayText("hi", {.fg = 7, .beep = 1, .row = 1, .column = 1});
  EXPECT_EQ(ESC "[1;1f" GREY "hi" RESET "\a", Sent());
  EXPECT_EQ(0, mirror.bells);
  EXPECT_EQ(0, system.bells);
  screen.Attach(nullptr);
}

TEST_F(DisplayTextTest, LocalModeAndLocalDisplayOff) {
  Caller.LocalMode = 1;
  Show("local", 7, 2, 3);
  EXPECT_EQ("", Sent());
  EXPECT_EQ("local", LocalText(2, 3, 5));

  Caller.LocalMode = 0;
  Caller.LocalDisplayOn = 0;
  ScreenCells before = screen.Cells();
  Show("remote", 7, 3, 3);
  EXPECT_EQ(ESC "[3;3f" GREY "remote" RESET, Sent());
  EXPECT_TRUE(before == screen.Cells()) << screen.Cells().Dump();
}

TEST_F(DisplayTextTest, NewLineAndSkipCodeScanOnce) {
  Output.SkipCodeScanOnce = -1;
  DisplayText("a}b}c", {.fg = 7, .row = 4, .column = 1, .newLine = 1, .codes = 1});
  EXPECT_EQ(ESC "[4;1f" GREY "a}b}c" RESET "\r\n", Sent());
  EXPECT_EQ(0, Output.SkipCodeScanOnce);
  EXPECT_EQ(5, Output.CurrentRow);
  EXPECT_EQ(1, Output.CurrentColumn);
  EXPECT_EQ(5, screen.CursorRow());
  DisplayText("a}b}c", {.fg = 7, .row = 4, .column = 1, .codes = 1});
  EXPECT_EQ(ESC "[4;1f" GREY "a" RESET WHITE "b" RESET GREY "c" RESET, Sent());
}

TEST(AnsiColour, Pieces) {
  // There is no fixture here, so the shared state is reset by hand before the colour flag is set.
  ResetAllState();
  Caller.ColourOn = -1;
  // Indexed by the PC colour number, whose order differs from ANSI: 1 is blue, sent as 34, and 4
  // is red, sent as 31. Numbers from 8 on repeat the order with the bright 1.
  const char* const foreground[] = {"[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;",
                                    "[0;33;", "[0;37;", "[1;30;", "[1;34;", "[1;32;", "[1;36;",
                                    "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
  const char* const background[] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  std::string fgPiece, bgPiece;
  for (int16_t fg = -2; fg <= 17; ++fg) {
    AnsiColour(fg, 0, fgPiece, bgPiece);
    // A foreground outside 0 to 15 becomes 15; below, a background outside 0 to 7 becomes 0.
    EXPECT_EQ(std::string(ESC) + foreground[fg >= 0 && fg <= 15 ? fg : 15], fgPiece) << fg;
  }
  for (int16_t bg = -2; bg <= 9; ++bg) {
    AnsiColour(7, bg, fgPiece, bgPiece);
    EXPECT_EQ(background[bg >= 0 && bg <= 7 ? bg : 0], bgPiece) << bg;
  }
  Caller.ColourOn = 0;
  AnsiColour(4, 3, fgPiece, bgPiece);
  // Without colour the arguments no longer matter: even 4 on 3 comes out as white on black.
  EXPECT_EQ(ESC "[1;37;40m", fgPiece + bgPiece);
}

TEST(StripCodePrefixes, Cases) {
  const struct {
    const char* text;
    int start;
    const char* stripped;
  } cases[] = {
      {"a%*@x", 1, "ax"},    {"*%@x", 1, "x"},  {"*@x", 1, "x"},   {"%@x", 1, "x"},
      {"a*b%c", 1, "a*b%c"}, {"**@x", 1, "*x"}, {"%%@x", 1, "%x"}, {"%*%@", 1, "%"},
      {"*@x*@y", 4, "*@xy"}, {"*@", 0, ""},     {"x*@", 9, "x*@"},
  };
  for (auto c : cases) {
    std::string text = c.text;
    StripCodePrefixes(text, c.start);
    EXPECT_EQ(c.stripped, text) << c.text << " from " << c.start;
  }
}

class NewLinesTest : public ScreenTest {};

TEST_F(NewLinesTest, CountBelowOneChangesNothing) {
  Output.CurrentRow = 5;
  Output.CurrentColumn = 17;
  NewLines(0);
  NewLines(-2);
  EXPECT_EQ("", Sent());
  EXPECT_EQ(5, Output.CurrentRow);
  EXPECT_EQ(17, Output.CurrentColumn);
}

TEST_F(NewLinesTest, PastRow23TheCallerGetsAnExtraLineEnd) {
  NumberLocalRows();
  screen.SetCursor(22, 9);
  Output.CurrentRow = 22;
  Output.CurrentColumn = 9;
  NewLines(3);
  // Going from row 22 to 23 takes one line end. The other two steps would pass row 23 and take two
  // each, so 1 + 2 * 2 = 5.
  EXPECT_EQ("\r\n\r\n\r\n\r\n\r\n", Sent());
  EXPECT_EQ(23, Output.CurrentRow);
  EXPECT_EQ(1, Output.CurrentColumn);
  EXPECT_EQ(23, screen.CursorRow());
  EXPECT_EQ(1, screen.CursorColumn());
  EXPECT_EQ("row 22", LocalText(20, 1, 6));  // the window scrolled twice

  // After an answer that ended with Enter the extra line ends are left out: three steps from row
  // 23 send just three.
  Output.LastAnswerWasEnter = true;
  NewLines(3);
  EXPECT_EQ("\r\n\r\n\r\n", Sent());

  Caller.LocalMode = 1;
  NewLines(2);
  EXPECT_EQ("", Sent());
}

// With the framework's hook installed, as start-up does: the status line is repainted.
class ClearScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetAfterClearHook(RefreshStatus);
  }
};

TEST_F(ClearScreenTest, BackgroundIsBroughtIntoRange) {
  const struct {
    int16_t bg;
    // The listed backgrounds of zero and above keep their low three bits: 12 becomes 4, red, sent
    // as 41m. A negative value is not wrapped in this way and gives black.
    const char* piece;
  } cases[] = {{12, "41m"}, {40, "40m"}, {0, "40m"},  {7, "47m"},  {15, "47m"}, {16, "40m"},
               {23, "47m"}, {24, "40m"}, {31, "47m"}, {32, "40m"}, {-1, "40m"}};
  for (auto c : cases) {
    ClearScreen(c.bg);
    EXPECT_EQ(std::string(ESC "[1;37;") + c.piece + ESC "[2J", Sent()) << c.bg;
  }
}

TEST_F(ClearScreenTest, ClearsBothScreensAndRepaintsTheStatus) {
  Output.CurrentRow = 9;
  Output.CurrentColumn = 9;
  ClearScreen(12);
  EXPECT_EQ(ESC "[1;37;41m" ESC "[2J", Sent());
  // Background 12 is reduced to 4, so a blank cell has the attribute 4 * 16 + 15 = 0x4F. The loop
  // stops after row 23 because the status line has its own colours.
  for (int i = 0; i < 23 * kScreenColumns; ++i) ASSERT_EQ(0x4F20, screen.Cells().cells[i]) << i;
  EXPECT_EQ(0x70, screen.Cells().AttributeAt(25, 80));  // the status line painted again
  EXPECT_EQ(1, Output.CurrentRow);
  EXPECT_EQ(1, Output.CurrentColumn);
  EXPECT_EQ(10 * 60 + 31, Caller.NowMinutes);  // RefreshStatus ran

  Caller.AnsiOn = 0;
  ClearScreen(0);
  // A caller without ANSI gets a form feed in place of the erase sequence.
  EXPECT_EQ("\f", Sent());
}

TEST_F(ClearScreenTest, LocalModeAndLocalDisplayOff) {
  Caller.LocalMode = 1;
  ClearScreen(1);
  EXPECT_EQ("", Sent());
  EXPECT_EQ(0x1F20, screen.Cells().At(23, 80));

  Caller.LocalMode = 0;
  Caller.LocalDisplayOn = 0;
  // Zeroed so that a repaint of the status line would show up as a changed time; it has to stay
  // zero while the local display is off.
  Caller.NowMinutes = 0;
  ScreenCells before = screen.Cells();
  ClearScreen(2);
  EXPECT_EQ(ESC "[1;37;42m" ESC "[2J", Sent());
  EXPECT_TRUE(before == screen.Cells());
  EXPECT_EQ(0, Caller.NowMinutes);  // no RefreshStatus
}

// Kept outside the tests because the hook is a plain function. The contents survive from one use
// to the next, so a test empties the list before its first step.
std::vector<int> locations;
void RecordLocation() { locations.push_back(CurrentLocation()); }

// Returns the recorded numbers within the limits and empties the whole list, so each check sees
// only the steps since the previous one.
std::vector<int> Between(int low, int high) {
  std::vector<int> picked;
  for (int n : locations)
    if (n >= low && n <= high) picked.push_back(n);
  locations.clear();
  return picked;
}

TEST_F(DisplayTextTest, LocationNumbersAlongTheSteps) {
  SetBetweenStepsHook(RecordLocation);
  locations.clear();
  Show("text", 7, 1, 1, 0);
  EXPECT_EQ((std::vector<int>{4444, 4445, 4446, 4468, 4469, 4470, 4471, 4448, 4449, 4450, 4455, 4456, 4457,
                              4464, 4465, 4475, 4476, 4477}),
            Between(0, 99999));
  NewLines(2);
  EXPECT_EQ((std::vector<int>{9913, 9913, 9913}), Between(0, 99999));
  ClearScreen(0);
  EXPECT_EQ((std::vector<int>{9902, 9902, 9902}), Between(9000, 9999));
  // Once the routines have returned, no location may remain set.
  EXPECT_EQ(0, CurrentLocation());
}

}  // namespace

}  // namespace lintel
