// SPDX-License-Identifier: MIT
// The big-letter banner and its font, the local backspace, and attribute bytes.
#include "screen/local_video.h"

#include <gtest/gtest.h>

#include <set>

#include "screen/font8x8.h"
#include "screen_fixture.h"

namespace lintel {

namespace {

// Checks how colours pack into an attribute byte, the 8x8 font, the big-letter banner and the
// local backspace. The attribute and font tests call plain functions, while the banner and
// backspace tests draw on the fixture's virtual screen and compare its cells. The banner test
// takes its expected pixels from FontGlyph, so it proves position, fill and colour, and relies on
// the font test for the glyphs themselves.
TEST(MakeAttribute, Values) {
  const struct {
    int16_t fg, bg, attribute;
  } cases[] = {
      // clang-format off
      {31, 4,  207},
      {7,  0,  7},
      {15, 1,  31},
      {0,  7,  112},
      {16, 0,  128},
      {7,  8,  135},  // a background above 7 lands in the blink bit
      {31, 15, 127},  // kept to 8 bits
      // clang-format on
  };
  for (auto c : cases) {
    int16_t attribute = -1;
    MakeAttribute(c.fg, c.bg, attribute);
    EXPECT_EQ(c.attribute, attribute) << c.fg << " on " << c.bg;
    EXPECT_EQ(c.attribute, MakeAttribute(c.fg, c.bg));
  }
}

// 207 is 0xCF: the low four bits give 15, the blink bit adds 16 to make foreground 31, and bits 4
// to 6 give background 4. The round trip stops at background 7 because 8 would land in the blink
// bit: 7 on 8 packs to 135, the same byte as 23 on 0.
TEST(SplitAttribute, ValuesAndRoundTrip) {
  const struct {
    int16_t attribute, fg, bg;
  } cases[] = {{207, 31, 4}, {112, 0, 7}, {7, 7, 0}, {255, 31, 7}, {0, 0, 0}};
  for (auto c : cases) {
    int16_t fg = -1, bg = -1;
    SplitAttribute(fg, bg, c.attribute);
    EXPECT_EQ(c.fg, fg) << c.attribute;
    EXPECT_EQ(c.bg, bg) << c.attribute;
  }
  for (int16_t fg = 0; fg <= 31; ++fg) {
    for (int16_t bg = 0; bg <= 7; ++bg) {
      int16_t splitFg = 0, splitBg = 0;
      SplitAttribute(splitFg, splitBg, MakeAttribute(fg, bg));
      ASSERT_EQ(fg, splitFg);
      ASSERT_EQ(bg, splitBg);
    }
  }
}

TEST(Font, PrintableGlyphsAreDrawnAndDistinct) {
  std::set<Glyph8x8> seen;
  for (int code = 33; code <= 126; ++code) {
    const Glyph8x8& glyph = FontGlyph(static_cast<uint8_t>(code));
    EXPECT_NE(Glyph8x8{}, glyph) << code;
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph " << code << " repeats another";
  }
  EXPECT_EQ(Glyph8x8{}, FontGlyph(' '));
  for (int code = 128; code <= 255; ++code) EXPECT_EQ(Glyph8x8{}, FontGlyph(static_cast<uint8_t>(code)));
}

class BigTextTest : public ScreenTest {};

TEST_F(BigTextTest, ErrorBannerDrawsEachGlyphInItsBlock) {
  screen.SetWindow(1, 25);
  ScreenCells before = screen.Cells();
  ShowBigText("ERROR!", "#", 8, 20, 207);
  const ScreenCells& after = screen.Cells();
  int lastRow = 0, lastColumn = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      bool inBlock = row >= 8 && row <= 15 && column >= 20 && column <= 67;
      bool lit = false;
      // Six letters of 8 columns cover columns 20 to 67. Column 29, for example, is letter 1,
      // pixel 1, tested with 0x40, since the top bit is the leftmost pixel.
      if (inBlock) {
        int index = (column - 20) / 8, pixel = (column - 20) % 8;
        lit = (FontGlyph("ERROR!"[index])[row - 8] & (0x80 >> pixel)) != 0;
      }
      if (lit) {
        ASSERT_EQ(0xCF23, after.At(row, column)) << row << "," << column;
        // The scan runs row by row, so these end up holding the last lit cell in reading order.
        lastRow = row;
        lastColumn = column;
      } else {
        ASSERT_EQ(before.At(row, column), after.At(row, column)) << row << "," << column;
      }
    }
  }
  EXPECT_EQ(lastRow, screen.CursorRow());  // on the last cell written
  EXPECT_EQ(lastColumn, screen.CursorColumn());
  EXPECT_EQ(0xCF23, after.At(8, 20));  // the top left of the E
}

TEST_F(BigTextTest, FillAndEmptyText) {
  ScreenCells before = screen.Cells();
  ShowBigText("", "#", 8, 20, 207);
  ShowBigText("\xC4\x80", "#", 8, 20, 207);  // no glyphs above 127
  EXPECT_TRUE(before == screen.Cells());
  // An empty fill string falls back to 0xDB; row 2, column 3 is the second pixel of the letter's
  // top row.
  ShowBigText("I", "", 2, 2, 0x0E);
  EXPECT_EQ(0x0EDB, screen.Cells().At(2, 3));  // full blocks
}

class LocalBackspaceTest : public ScreenTest {};

TEST_F(LocalBackspaceTest, StepsBackAndBlanks) {
  const struct { int row, column, newRow, newColumn; } cases[] = {{5, 10, 5, 9}, {5, 1, 4, 80}, {1, 1, 1, 1}};
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    // The target cell gets colours unlike the current 0x0F, so a blank drawn in the current colour
    // would show up as 0x0F20. From 1,1 there is nowhere to go back to, and that same cell is
    // blanked.
    screen.PutCell(c.newRow, c.newColumn, 'x', 0x1E);
    screen.SetColour(0x0F);
    screen.SetCursor(c.row, c.column);
    int16_t row = 0, column = 0;
    LocalBackspace(row, column);
    EXPECT_EQ(c.newRow, row);
    EXPECT_EQ(c.newColumn, column);
    EXPECT_EQ(0x1E20, screen.Cells().At(c.newRow, c.newColumn));  // the cell keeps its colours
  }
}

}  // namespace

}  // namespace lintel
