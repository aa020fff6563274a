// SPDX-License-Identifier: MIT
// The virtual screen's direct calls, its colours and what its mirror is shown.
#include "terminal/local_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace lintel {

// Calls a LocalScreen directly and reads back its cells, cursor, window and colour. A cell has 16
// bits, the attribute in the high byte and the character in the low one; rows and columns count
// from 1. The tests keep apart the drawing colour, which SetColour sets, and the attribute that
// colour sequences in WriteConsole set. A recording mirror counts how often the screen reports a
// change.
#define ESC "\x1b"

namespace {

TEST(LocalScreen, StartsBlankGreyOnBlackWithTheFullWindow) {
  LocalScreen screen;
  // 0x0720 is a space, 0x20, with attribute 0x07. ASSERT stops at the first wrong cell, where
  // EXPECT could report 2000 of them.
  for (uint16_t cell : screen.Cells().cells) ASSERT_EQ(0x0720, cell);
  EXPECT_EQ(1, screen.CursorRow());
  EXPECT_EQ(1, screen.CursorColumn());
  EXPECT_TRUE(screen.Cells().cursorShown);
  EXPECT_EQ(1, screen.WindowTop());
  EXPECT_EQ(25, screen.WindowBottom());
  EXPECT_EQ(0x07, screen.Colour());
}

TEST(LocalScreen, LineEndScrollsTheWindowInTheDrawingColour) {
  LocalScreen screen;
  screen.SetWindow(1, 23);
  // Marks the rows a to y, so that a scroll shows as a shift of letters. Rows 24 and 25 lie
  // outside the window, yet PutCell reaches them.
  for (int row = 1; row <= 25; ++row) screen.PutCell(row, 2, 'a' + row - 1, 0x1E);
  screen.SetColour(0x4F);
  screen.SetCursor(23, 40);
  // On the window's last row this scrolls rows 1 to 23 up by one: b arrives in row 1 and w in row
  // 22. Row 23 is filled with spaces in 0x4F, not in the 0x1E of the old cells, and x and y below
  // stay put.
  screen.LineEnd();
  EXPECT_EQ(23, screen.CursorRow());
  EXPECT_EQ(1, screen.CursorColumn());
  EXPECT_EQ('b', screen.Cells().CharAt(1, 2));
  EXPECT_EQ('w', screen.Cells().CharAt(22, 2));
  EXPECT_EQ(0x4F20, screen.Cells().At(23, 2));
  EXPECT_EQ('x', screen.Cells().CharAt(24, 2));
  EXPECT_EQ('y', screen.Cells().CharAt(25, 2));

  screen.SetCursor(5, 9);
  screen.LineEnd();
  EXPECT_EQ(6, screen.CursorRow());
  EXPECT_EQ('b', screen.Cells().CharAt(1, 2));  // no scroll inside the window
}

TEST(LocalScreen, TeletypeDrawsInTheDrawingColourAndActsOnControls) {
  LocalScreen screen;
  screen.SetColour(0x1F);
  screen.SetCursor(3, 79);
  // Writing column 80 must not wrap at once: the CR after b returns to column 1 of row 3, not of
  // row 4. The closing BEL neither draws nor moves, so the cursor stays just behind the e.
  for (char c : std::string("ab\rc\nd\be\a")) screen.Teletype(static_cast<uint8_t>(c));
  EXPECT_EQ(0x1F61, screen.Cells().At(3, 79));  // 'a'
  EXPECT_EQ(0x1F62, screen.Cells().At(3, 80));  // 'b'
  EXPECT_EQ(0x1F63, screen.Cells().At(3, 1));   // CR came back
  EXPECT_EQ(0x1F65, screen.Cells().At(4, 2));   // LF down, d, BS, e over d
  EXPECT_EQ(4, screen.CursorRow());
  EXPECT_EQ(3, screen.CursorColumn());
}

TEST(LocalScreen, PutCellLeavesTheCursorAndIgnoresCellsOffTheScreen) {
  LocalScreen screen;
  screen.SetCursor(2, 2);
  ScreenCells before = screen.Cells();
  // One step past the top, bottom, left and right edges.
  for (auto [row, column] : std::vector<std::pair<int, int>>{{0, 1}, {26, 1}, {1, 0}, {1, 81}})
    screen.PutCell(row, column, 'x', 0x70);
  EXPECT_TRUE(before == screen.Cells());
  screen.PutCell(25, 80, 'x', 0x70);
  EXPECT_EQ(0x7078, screen.Cells().At(25, 80));
  EXPECT_EQ(2, screen.CursorRow());
  EXPECT_EQ(2, screen.CursorColumn());
  // Shows that the comparison does notice a changed cell, without which the check for no change
  // would prove little.
  EXPECT_FALSE(before == screen.Cells());
}

TEST(LocalScreen, ClearAndWindowLimits) {
  LocalScreen screen;
  screen.SetWindow(1, 23);
  screen.SetWindow(20, 10);  // ignored
  EXPECT_EQ(1, screen.WindowTop());
  EXPECT_EQ(23, screen.WindowBottom());
  // Limits off the screen are pulled to its edges, whereas the reversed window above was refused
  // as a whole.
  screen.SetWindow(-3, 40);
  EXPECT_EQ(1, screen.WindowTop());
  EXPECT_EQ(25, screen.WindowBottom());
  screen.SetCursor(30, -4);
  EXPECT_EQ(25, screen.CursorRow());
  EXPECT_EQ(1, screen.CursorColumn());
  screen.SetColour(0x17);
  screen.Clear();
  for (uint16_t cell : screen.Cells().cells) ASSERT_EQ(0x1720, cell);
  EXPECT_EQ(1, screen.CursorRow());
}

// SGR works on ANSI.SYS's own attribute; SetColour colours console text until the next SGR.
TEST(LocalScreen, ConsoleTextKeepsTheLastSgrAndPrintTheDrawingColour) {
  LocalScreen screen;
  screen.SetColour(0x70);
  screen.WriteConsole("a");  // grey on black until a colour sequence
  screen.WriteConsole(ESC "[0;31;40mb");
  screen.SetColour(0x0F);
  screen.WriteConsole("c" ESC "[5;36;40md");  // blink on the 0 of the earlier sequence
  screen.Print("e" ESC "f");                  // nothing interpreted: ESC is its glyph
  screen.LineEnd();
  // Console text ignores both SetColour calls: a is 0x07 in spite of 0x70, and c keeps the 0x04 of
  // b. Red is 1 in ANSI but 4 in a PC attribute. For d, blink 0x80 and cyan 3 make 0x83.
  EXPECT_EQ(0x07, screen.Cells().AttributeAt(1, 1));
  EXPECT_EQ(0x04, screen.Cells().AttributeAt(1, 2));
  EXPECT_EQ(0x04, screen.Cells().AttributeAt(1, 3));
  EXPECT_EQ(0x83, screen.Cells().AttributeAt(1, 4));
  EXPECT_EQ(0x0F65, screen.Cells().At(1, 5));
  EXPECT_EQ(0x0F1B, screen.Cells().At(1, 6));
  EXPECT_EQ(0x0F66, screen.Cells().At(1, 7));
  EXPECT_EQ(0x0F, screen.Colour());
}

class RecordingMirror : public ScreenMirror {
 public:
  // Stores a copy, so earlier frames survive later changes to the screen.
  void Present(const ScreenCells& cells) override { shown.push_back(cells); }
  void Bell() override { ++bells; }
  std::vector<ScreenCells> shown;
  int bells = 0;
};

TEST(LocalScreen, MirrorSeesEachChangingCallOnce) {
  LocalScreen screen;
  RecordingMirror mirror;
  screen.Attach(&mirror);
  ASSERT_EQ(1u, mirror.shown.size());  // the screen as it stands

  // Moves the cursor and fills several rows, but as one call it must give one frame.
  screen.WriteConsole(ESC "[5;5H" + std::string(300, 'x'));
  ASSERT_EQ(2u, mirror.shown.size());
  EXPECT_TRUE(mirror.shown.back() == screen.Cells());

  screen.SetColour(0x1F);  // no cell changes
  screen.SetWindow(1, 23);
  screen.SetCursor(screen.CursorRow(), screen.CursorColumn());
  screen.WriteConsole(ESC "[m");
  EXPECT_EQ(2u, mirror.shown.size());

  // Five calls that each change a cell or the cursor, so the count goes from 2 to 7.
  screen.PutCell(1, 1, 'q', 0x07);
  screen.Teletype('r');
  screen.ShowCursor(false);
  screen.LineEnd();
  screen.Clear();
  EXPECT_EQ(7u, mirror.shown.size());
  // Clear must not bring a hidden cursor back.
  EXPECT_FALSE(mirror.shown.back().cursorShown);

  screen.Bell();
  EXPECT_EQ(1, mirror.bells);
  // nullptr detaches the mirror, so the next PutCell adds no frame.
  screen.Attach(nullptr);
  screen.PutCell(1, 1, 'z', 0x07);
  EXPECT_EQ(7u, mirror.shown.size());
}

}  // namespace

TEST(LocalScreen, ClearRowsLeavesTheOtherRows) {
  LocalScreen screen;
  screen.PutCell(23, 80, 'a', 0x1F);
  screen.PutCell(24, 1, 'b', 0x70);
  screen.SetColour(0x07);
  // Both limits are included; the cells checked are the last of row 23 and the first of row 24, on
  // either side of the border.
  screen.ClearRows(1, 23);
  EXPECT_EQ(0x0720, screen.Cells().At(23, 80));
  EXPECT_EQ(0x7062, screen.Cells().At(24, 1));
  EXPECT_EQ(1, screen.CursorRow());
  EXPECT_EQ(1, screen.CursorColumn());
}

}  // namespace lintel
