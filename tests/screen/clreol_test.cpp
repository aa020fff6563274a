// SPDX-License-Identifier: MIT
// ClearToEndOfLine on both screens.
#include "screen/clreol.h"

#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace lintel {

namespace {

#define WHITE ESC "[1;37;40m"
#define BLACK ESC "[0;30;40m"

class ClearToEndOfLineTest : public ScreenTest {};

TEST_F(ClearToEndOfLineTest, Row23ForAnAnsiCaller) {
  NumberLocalRows();
  // A character in another colour is planted in the row, so the checks below show that both the
  // text and the attribute were replaced.
  screen.PutCell(23, 50, 'x', 0x1E);
  ClearToEndOfLine(23, 1, 0);
  // The position is sent twice, before and after the erase, so the caller's cursor ends at the
  // requested cell.
  EXPECT_EQ(ESC "[23;1f" BLACK RESET WHITE ESC "[0K" ESC "[23;1f" BLACK RESET, Sent());
  EXPECT_EQ(23, Output.CurrentRow);
  EXPECT_EQ(1, Output.CurrentColumn);
  EXPECT_EQ(std::string(80, ' '), screen.Cells().RowText(23));
  EXPECT_EQ(0x0F, screen.Cells().AttributeAt(23, 50));
  // The text window did not scroll: the local screen still matches the caller's.
  EXPECT_EQ("row 22", LocalText(22, 1, 6));
  EXPECT_EQ("row 1 ", LocalText(1, 1, 6));
  EXPECT_EQ(23, screen.CursorRow());
  EXPECT_EQ(1, screen.CursorColumn());
}

TEST_F(ClearToEndOfLineTest, OutsideTheTextAreaNothingHappens) {
  // Covers the values just outside rows 1 to 23 and columns 1 to 80, with zero and negative ones.
  const struct { int16_t row, column; } cases[] = {{24, 1}, {0, 1}, {5, 0}, {5, 81}, {-1, -1}};
  NumberLocalRows();
  ScreenCells before = screen.Cells();
  // This position matches none of the cases, so a call that stored its arguments would be noticed.
  Output.CurrentRow = 7;
  Output.CurrentColumn = 9;
  for (auto c : cases) {
    ClearToEndOfLine(c.row, c.column, 0);
    EXPECT_EQ("", Sent()) << c.row << "," << c.column;
  }
  EXPECT_TRUE(before == screen.Cells());
  EXPECT_EQ(7, Output.CurrentRow);
  EXPECT_EQ(9, Output.CurrentColumn);
}

TEST_F(ClearToEndOfLineTest, PlainCallerGetsNothingButThePositionMoves) {
  Caller.AnsiOn = 0;
  ClearToEndOfLine(12, 30, 0);
  EXPECT_EQ("", Sent());
  EXPECT_EQ(12, Output.CurrentRow);
  EXPECT_EQ(30, Output.CurrentColumn);
}

TEST_F(ClearToEndOfLineTest, WithTheLocalDisplayOffOnlyTheLocalCursorMoves) {
  Caller.LocalDisplayOn = 0;
  NumberLocalRows();
  ScreenCells before = screen.Cells();
  screen.SetCursor(1, 1);
  ClearToEndOfLine(12, 30, 0);
  EXPECT_EQ(ESC "[12;30f" BLACK RESET WHITE ESC "[0K" ESC "[12;30f" BLACK RESET, Sent());
  // Compares the cells alone, because the cursor is expected to differ.
  EXPECT_TRUE(before.cells == screen.Cells().cells);
  EXPECT_EQ(12, screen.CursorRow());
  EXPECT_EQ(30, screen.CursorColumn());
}

TEST_F(ClearToEndOfLineTest, LocalRunKeepsTheOutputPosition) {
  Caller.LocalMode = 1;
  NumberLocalRows();
  for (int column = 1; column <= 80; ++column) screen.PutCell(12, column, 'x', 0x07);
  Output.CurrentRow = 7;
  Output.CurrentColumn = 9;
  ClearToEndOfLine(12, 30, 1);
  EXPECT_EQ("", Sent());
  // Clearing includes the starting column: 29 cells stay and 80 - 30 + 1 = 51 become blank.
  EXPECT_EQ(std::string(29, 'x') + std::string(51, ' '), screen.Cells().RowText(12));
  EXPECT_EQ(0x07, screen.Cells().AttributeAt(12, 29));
  // The third argument is the background under bright white: 1 * 16 + 15 = 0x1F. The calls with 0
  // leave 0x0F.
  EXPECT_EQ(0x1F, screen.Cells().AttributeAt(12, 30));
  EXPECT_EQ(7, Output.CurrentRow);
  EXPECT_EQ(9, Output.CurrentColumn);
  // The local cursor returns to the stored output position, not to the start of the cleared part.
  EXPECT_EQ(7, screen.CursorRow());
  EXPECT_EQ(9, screen.CursorColumn());
}

TEST_F(ClearToEndOfLineTest, LocationNumbersAlongTheSteps) {
  // Static, so that the hook can use it without a capture; it therefore outlives the test and is
  // emptied first.
  static std::vector<int> seen;
  seen.clear();
  SetBetweenStepsHook([] {
    // The range keeps out location numbers set by other routines on the way.
    if (CurrentLocation() >= 9100 && CurrentLocation() < 9200) seen.push_back(CurrentLocation());
  });
  ClearToEndOfLine(23, 1, 0);
  EXPECT_EQ((std::vector<int>{9102, 9104, 9111, 9112, 9116, 9117, 9118, 9119, 9131}), seen);
}

}  // namespace

}  // namespace lintel
