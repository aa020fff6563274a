// SPDX-License-Identifier: MIT
// The console device's interpreter, driven through LocalScreen::WriteConsole and read
// back from the cells.
#include "terminal/ansi_interpreter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "terminal/local_screen.h"

namespace lintel {

// Feeds byte strings to the console and checks the cursor, the cells and the attributes they leave
// behind. Most tests write to a new LocalScreen, which starts at row 1, column 1 in colour 0x07,
// and the tables pair a byte string with the state expected after it. The last tests flood the
// interpreter with random or oversized input, one through the screen and one directly with a
// target that ignores the calls, to show that the cursor and the parameter count stay within
// bounds.
#define ESC "\x1b"

namespace {

// The position is where the cursor stands after all the bytes, counted from 1.
struct CursorCase {
  const char* name;
  const char* bytes;
  int row, column;
};

// In "wrap goes on at the next character", a fills column 79, b fills column 80 and leaves the
// cursor there, and c lands on row 6, column 1, so the cursor ends at 6,2. In "broken by a line
// end", the CR drops the unfinished sequence but still acts, as does the LF: column 1, then row 6.
const CursorCase kCursorCases[] = {
    {"home", ESC "[5;5H" ESC "[H", 1, 1},
    {"absolute H", ESC "[5;10H", 5, 10},
    {"absolute f", ESC "[5;10f", 5, 10},
    {"row only", ESC "[7H", 7, 1},
    {"column only", ESC "[;10H", 1, 10},
    {"zeros are ones", ESC "[0;0f", 1, 1},
    {"clamped to the screen", ESC "[99;200H", 25, 80},
    {"huge numbers capped", ESC "[99999999999999999999;3H", 25, 3},
    {"up, no number: one", ESC "[5;10H" ESC "[A", 4, 10},
    {"up, zero: one", ESC "[5;10H" ESC "[0A", 4, 10},
    {"up two", ESC "[5;10H" ESC "[2A", 3, 10},
    {"up stops at row 1", ESC "[5;10H" ESC "[9A", 1, 10},
    {"down", ESC "[5;10H" ESC "[B", 6, 10},
    {"forward, no number: one", ESC "[5;10H" ESC "[C", 5, 11},
    {"forward stops at 80", ESC "[5;10H" ESC "[99C", 5, 80},
    {"back, no number: one", ESC "[5;10H" ESC "[D", 5, 9},
    {"back", ESC "[5;10H" ESC "[3D", 5, 7},
    {"save and restore", ESC "[5;5H" ESC "[s" ESC "[9;9H" ESC "[u", 5, 5},
    {"carriage return", ESC "[5;10H\r", 5, 1},
    {"line feed keeps the column", ESC "[5;10H\n", 6, 10},
    {"backspace", ESC "[5;10H\b", 5, 9},
    {"backspace stops at column 1", ESC "[5;1H\b", 5, 1},
    {"text advances", ESC "[5;10Habc", 5, 13},
    {"wrap waits on column 80", ESC "[5;80Ha", 5, 80},
    {"wrap goes on at the next character", ESC "[5;79Habc", 6, 2},
    {"unknown final byte dropped", ESC "[5;10Hx" ESC "[3q", 5, 11},
    {"private mode dropped", ESC "[5;10H" ESC "[=7h" ESC "[?25l", 5, 10},
    {"broken by a line end", ESC "[5;10H" ESC "[5;\r\n", 6, 1},
    {"two ESC", ESC ESC "[5;5H", 5, 5},
    {"ESC and another letter", ESC "[5;5H" ESC "xY", 5, 6},
};

TEST(AnsiInterpreter, MovesCursor) {
  for (const CursorCase& c : kCursorCases) {
    SCOPED_TRACE(c.name);
    LocalScreen screen;
    screen.WriteConsole(c.bytes);
    EXPECT_EQ(c.row, screen.CursorRow());
    EXPECT_EQ(c.column, screen.CursorColumn());
  }
}

// The split falls inside a number: the 1 must be kept until the 0 arrives to make row 10, so
// parser state has to outlive a single write.
TEST(AnsiInterpreter, SequenceGoesOnInTheNextWrite) {
  LocalScreen screen;
  screen.WriteConsole(ESC "[1");
  screen.WriteConsole("0;20H");
  EXPECT_EQ(10, screen.CursorRow());
  EXPECT_EQ(20, screen.CursorColumn());
}

TEST(AnsiInterpreter, DropsWhatItDoesNotKnowAndShowsTheRest) {
  LocalScreen screen;
  // Between the letters stand an unknown final byte, an ESC followed by a letter, a private mode
  // and a sequence cut off by CR. None leaves a stray character, and the e overwrites the a.
  screen.WriteConsole("a" ESC "[3qb" ESC "xc" ESC "[=7hd" ESC "[5;\re");
  EXPECT_EQ("ebcd", screen.Cells().RowText(1).substr(0, 4));  // CR came back to column 1
}

struct ColourCase {
  const char* name;
  const char* bytes;
  uint8_t attribute;
};

// ANSI and the PC attribute number the colours differently, with red and blue changing places: 31
// gives 4 and 34 gives 1. Parameter 1 adds 0x08, 5 adds 0x80, and a background goes into bits 4 to
// 6, so 1;37;44 makes 0x08 + 0x07 + 0x10 = 0x1F. Without a reset, earlier bold and blink remain.
const ColourCase kColourCases[] = {
    {"reset", ESC "[1;5;44m" ESC "[0m", 0x07},
    {"no parameter is a reset", ESC "[1;44m" ESC "[m", 0x07},
    {"black", ESC "[0;30;40m", 0x00},
    {"red", ESC "[0;31;40m", 0x04},
    {"green", ESC "[0;32;40m", 0x02},
    {"brown", ESC "[0;33;40m", 0x06},
    {"blue", ESC "[0;34;40m", 0x01},
    {"magenta", ESC "[0;35;40m", 0x05},
    {"cyan", ESC "[0;36;40m", 0x03},
    {"grey", ESC "[0;37;40m", 0x07},
    {"light red", ESC "[1;31;40m", 0x0C},
    {"white on blue", ESC "[1;37;44m", 0x1F},
    {"black on grey", ESC "[0;30;47m", 0x70},
    {"backgrounds in order", ESC "[41m", 0x47},
    {"blinking brown", ESC "[5;33;40m", 0x86},
    {"yellow then blink, no reset", ESC "[1;33;40m" ESC "[5;33;40m", 0x8E},
    {"adds up", ESC "[1m" ESC "[32m", 0x0A},
    {"others ignored", ESC "[1;4;7;22;39;49;91;31m", 0x0C},
    {"empty fields are resets", ESC "[1;31m" ESC "[;32m", 0x02},
};

TEST(AnsiInterpreter, ColoursTheText) {
  for (const ColourCase& c : kColourCases) {
    SCOPED_TRACE(c.name);
    LocalScreen screen;
    screen.WriteConsole(std::string(c.bytes) + "X");
    EXPECT_EQ('X', screen.Cells().CharAt(1, 1));
    EXPECT_EQ(c.attribute, screen.Cells().AttributeAt(1, 1));
  }
}

TEST(AnsiInterpreter, ClearScreenTakesTheWholeScreenInTheColour) {
  LocalScreen screen;
  screen.SetWindow(1, 23);
  // Row 25 lies outside the window of rows 1 to 23, so this cell shows that the clear does not
  // stop at the window. The expected 0x4F20 is a space in bright white on red.
  screen.PutCell(25, 80, 'z', 0x70);
  screen.WriteConsole(ESC "[10;10Hxyz" ESC "[1;37;41m" ESC "[2J");
  for (uint16_t cell : screen.Cells().cells) ASSERT_EQ(0x4F20, cell);
  EXPECT_EQ(1, screen.CursorRow());
  EXPECT_EQ(1, screen.CursorColumn());
}

TEST(AnsiInterpreter, OnlyTwoJClears) {
  LocalScreen screen;
  screen.WriteConsole("abc" ESC "[J" ESC "[1J" ESC "[0J");
  EXPECT_EQ("abc", screen.Cells().RowText(1).substr(0, 3));
}

TEST(AnsiInterpreter, ClearsToEndOfLine) {
  for (const char* clear : {ESC "[K", ESC "[0K"}) {
    // Skips the ESC byte so that the trace stays printable.
    SCOPED_TRACE(clear + 1);
    LocalScreen screen;
    // Eighty characters fill row 3 without wrapping, because the wrap waits for another character.
    // The text on row 4 would show a clear that ran past the end of the line.
    screen.WriteConsole(ESC "[3;1H" + std::string(80, 'x') + ESC "[4;1Hnext");
    // The clear includes the cursor's own column: column 4 keeps its x in 0x07, while columns 5 to
    // 80 become spaces in 0x30, black on cyan. The cursor does not move.
    screen.WriteConsole(ESC "[3;5H" ESC "[0;30;46m" + std::string(clear));
    EXPECT_EQ("xxxx" + std::string(76, ' '), screen.Cells().RowText(3));
    EXPECT_EQ(0x07, screen.Cells().AttributeAt(3, 4));
    EXPECT_EQ(0x30, screen.Cells().AttributeAt(3, 5));
    EXPECT_EQ(0x30, screen.Cells().AttributeAt(3, 80));
    EXPECT_EQ("next", screen.Cells().RowText(4).substr(0, 4));
    EXPECT_EQ(5, screen.CursorColumn());
  }
  // The other two forms, 1K and 2K, must leave the row alone.
  LocalScreen screen;
  screen.WriteConsole("abc" ESC "[1;2H" ESC "[2K" ESC "[1K");
  EXPECT_EQ("abc", screen.Cells().RowText(1).substr(0, 3));
}

// Rows 1..25 get the letters A..Y in column 1.
LocalScreen LetteredScreen() {
  LocalScreen screen;
  for (int row = 1; row <= kScreenRows; ++row) screen.PutCell(row, 1, 'A' + row - 1, 0x07);
  screen.SetWindow(1, 23);
  return screen;
}

std::string FirstColumn(const LocalScreen& screen) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) text += static_cast<char>(screen.Cells().CharAt(row, 1));
  return text;
}

// A scroll drops A and moves B to W up one row, while X and Y on rows 24 and 25 stay put. In the
// wrap case, a waits in column 80 of row 23, then b forces the scroll and lands in column 1 of the
// emptied row. In the full-row case, CR cancels the waiting wrap, so LF only steps from row 22 to
// 23.
TEST(AnsiInterpreter, ScrollsOnlyTheWindowAtItsBottomRow) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* firstColumn;
    int row;
  };
  // clang-format off
  const Case cases[] = {
      {"line feed inside",                ESC "[10;1H\n",                               "ABCDEFGHIJKLMNOPQRSTUVWXY", 11},
      {"line feed at the bottom",         ESC "[23;1H\n",                               "BCDEFGHIJKLMNOPQRSTUVW XY", 23},
      {"wrap at the bottom",              ESC "[23;80Hab",                              "BCDEFGHIJKLMNOPQRSTUVWbXY", 23},
      {"full row, then CR LF, no scroll", ESC "[22;1H" + std::string(80, '0') + "\r\n", "ABCDEFGHIJKLMNOPQRSTU0WXY", 23},
      {"below the window",                ESC "[24;1H\n",                               "ABCDEFGHIJKLMNOPQRSTUVWXY", 25},
      {"last row stays",                  ESC "[25;1H\n\n",                             "ABCDEFGHIJKLMNOPQRSTUVWXY", 25},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalScreen screen = LetteredScreen();
    screen.WriteConsole(c.bytes);
    EXPECT_EQ(c.firstColumn, FirstColumn(screen));
    EXPECT_EQ(c.row, screen.CursorRow());
  }
}

TEST(AnsiInterpreter, ScrollFillTakesTheConsoleColour) {
  LocalScreen screen;
  screen.SetWindow(1, 23);
  // The line feed on the window's bottom row scrolls, and the new row is filled with 0x17, grey on
  // blue. Row 24 is below the window and keeps 0x07.
  screen.WriteConsole(ESC "[23;1H" ESC "[0;37;44m\n");
  EXPECT_EQ(0x17, screen.Cells().AttributeAt(23, 40));
  EXPECT_EQ(0x07, screen.Cells().AttributeAt(24, 40));
}

class CountingMirror : public ScreenMirror {
 public:
  void Present(const ScreenCells&) override { ++presents; }
  void Bell() override { ++bells; }
  int presents = 0, bells = 0;
};

TEST(AnsiInterpreter, BellGoesToTheMirrorAndDrawsNothing) {
  LocalScreen screen;
  CountingMirror mirror;
  screen.Attach(&mirror);
  screen.WriteConsole("a\ab");
  EXPECT_EQ(1, mirror.bells);
  EXPECT_EQ("ab", screen.Cells().RowText(1).substr(0, 2));
}

TEST(AnsiInterpreter, EveryOtherByteIsAGlyph) {
  LocalScreen screen;
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    if (b != 7 && b != 8 && b != 10 && b != 13 && b != 27) bytes += static_cast<char>(b);
  // The bytes left out are the controls that act instead of drawing: bell, backspace, LF, CR and
  // ESC. The 251 others run over several rows, and since the cells are stored row by row, one
  // running index follows them across the wraps: the 81st is cells[80], at row 2, column 1.
  screen.WriteConsole(bytes);
  int index = 0;
  for (int b = 0; b < 256; ++b) {
    if (b == 7 || b == 8 || b == 10 || b == 13 || b == 27) continue;
    ASSERT_EQ(0x0700 | b, screen.Cells().cells[index++]) << b;
  }
}

TEST(ApplySgr, BoundsAndDefaults) {
  // The count, not the array, says how many parameters there are; a count of 0 is a reset to 0x07
  // whatever the colour was.
  const int none[] = {0};
  EXPECT_EQ(0x07, ApplySgr(0xFF, none, 0));
  const int many[] = {1, 5, 44, 33};
  // Bold 0x08, blink 0x80, blue background 0x10 and brown 0x06 add up to 0x9E.
  EXPECT_EQ(0x9E, ApplySgr(0x00, many, 4));
}

// Mostly the bytes that drive the state machine, so every state sees floods.
std::string RandomBytes(std::mt19937& random, size_t length) {
  static const char kInteresting[] = "\x1b[;0123456789mHfJKABCDsu=?\r\n\b\a ";
  std::uniform_int_distribution<int> pick(0, 255);
  std::string bytes(length, '\0');
  for (char& b : bytes) {
    // Draws below 160 out of 256 take a byte from the list, and the rest take a byte of any value.
    // The - 1 leaves out the string's closing NUL.
    int r = pick(random);
    b = r < 160 ? kInteresting[r % (sizeof kInteresting - 1)] : static_cast<char>(pick(random));
  }
  return bytes;
}

TEST(AnsiInterpreter, RandomBytesSoak) {
  // The fixed seed repeats the same byte stream on each run with the same library, so a failure
  // can be reproduced.
  std::mt19937 random(20240521);
  LocalScreen screen;
  screen.SetWindow(1, 23);
  std::uniform_int_distribution<size_t> chunkLength(1, 4096);
  size_t total = 0;
  // Runs until at least 4 MiB have been written. Chunks of random length cut sequences at
  // arbitrary points, and the cursor is checked after each one.
  while (total < (4u << 20)) {
    size_t length = chunkLength(random);
    screen.WriteConsole(RandomBytes(random, length));
    total += length;
    ASSERT_GE(screen.CursorRow(), 1);
    ASSERT_LE(screen.CursorRow(), kScreenRows);
    ASSERT_GE(screen.CursorColumn(), 1);
    ASSERT_LE(screen.CursorColumn(), kScreenColumns);
  }
  EXPECT_EQ(1, screen.WindowTop());
  EXPECT_EQ(23, screen.WindowBottom());
  screen.WriteConsole(ESC "[7;9H");  // whatever state it was left in, it takes a sequence
  EXPECT_EQ(7, screen.CursorRow());
  EXPECT_EQ(9, screen.CursorColumn());
}

class NullTarget : public ConsoleTarget {
 public:
  void PrintCharacter(uint8_t) override {}
  void CarriageReturn() override {}
  void LineFeed() override {}
  void Backspace() override {}
  void RingBell() override {}
  int CursorRow() const override { return 1; }
  int CursorColumn() const override { return 1; }
  void PlaceCursor(int, int) override {}
  void EraseScreen() override {}
  void EraseToEndOfLine() override {}
  void SetConsoleColour(uint8_t) override {}
};

TEST(AnsiInterpreter, ParametersStayBoundedOnFloods) {
  AnsiInterpreter interpreter;
  NullTarget target;
  // The semicolons ask for far more parameters than can be stored, so the count must stop at the
  // limit. The run of nines would overflow an int if its digits were added up without a cap.
  interpreter.Feed(ESC "[" + std::string(100000, ';') + std::string(100000, '9'), target);
  EXPECT_EQ(AnsiInterpreter::kMaxParameters, interpreter.ParameterCount());
  std::mt19937 random(7);
  std::string bytes = RandomBytes(random, 1 << 20);
  for (char b : bytes) {
    // One byte per call lets the count be checked after every step. The view points at the loop's
    // own copy of the byte, so it is good only for this pass.
    interpreter.Feed(std::string_view(&b, 1), target);
    ASSERT_LE(interpreter.ParameterCount(), AnsiInterpreter::kMaxParameters);
  }
}

}  // namespace

}  // namespace lintel
