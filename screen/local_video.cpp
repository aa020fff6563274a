// SPDX-License-Identifier: MIT
// The local screen alone: the big-letter banner, the local echo's destructive
// backspace, and PC attribute bytes (bits 0-3 foreground, 4-6 background, 7 blink).
#include "screen/local_video.h"

#include "platform/platform.h"
#include "platform/system.h"
#include "screen/font8x8.h"
#include "terminal/local_screen.h"

namespace lintel {

namespace {
constexpr uint8_t kFullBlock = 219;
}  // namespace

void ShowBigText(const std::string& text, const std::string& fill, int16_t row, int16_t column,
                 int16_t attribute) {
  if (text.empty()) return;
  LocalScreen& screen = *Pf().screen;
  uint8_t fillCharacter = fill.empty() ? kFullBlock : static_cast<uint8_t>(fill[0]);
  uint8_t cellAttribute = static_cast<uint8_t>(attribute);
  int lastRow = 0, lastColumn = 0;
  // Row by row across the whole text, as the BIOS wrote it; cells of clear bits stay.
  for (int glyphRow = 0; glyphRow < 8; ++glyphRow) {
    for (size_t i = 0; i < text.size(); ++i) {
      uint8_t bits = FontGlyph(static_cast<uint8_t>(text[i]))[glyphRow];
      for (int pixel = 0; pixel < 8; ++pixel) {
        if ((bits & (0x80 >> pixel)) == 0) continue;
        lastRow = row + glyphRow;
        lastColumn = column + 8 * static_cast<int>(i) + pixel;
        screen.PutCell(lastRow, lastColumn, fillCharacter, cellAttribute);
      }
    }
  }
  if (lastRow != 0) screen.SetCursor(lastRow, lastColumn);
}

void ShowErrorBanner(bool bellFirst) {
  LocalScreen& screen = *Pf().screen;
  if (bellFirst) Pf().system->Bell();
  screen.SetColour(kGreyOnBlack);
  screen.Clear();
  if (!bellFirst) Pf().system->Bell();
  ShowBigText("ERROR!", "#", 8, 20, MakeAttribute(kWhite + kBlink, kRed));
  screen.SetCursor(20, 20);
}

void LocalBackspace(int16_t& row, int16_t& column) {
  LocalScreen& screen = *Pf().screen;
  int newRow = screen.CursorRow(), newColumn = screen.CursorColumn();
  if (newColumn > 1) {
    --newColumn;
  } else if (newRow > 1) {
    --newRow;
    newColumn = kScreenColumns;
  }
  // The BIOS teletype writes only the character in text mode: the cell keeps its colours.
  uint8_t attribute = screen.Cells().AttributeAt(newRow, newColumn);
  screen.SetCursor(newRow, newColumn);
  screen.Teletype(' ');
  screen.PutCell(newRow, newColumn, ' ', attribute);
  row = static_cast<int16_t>(newRow);
  column = static_cast<int16_t>(newColumn);
}

void MakeAttribute(int16_t fg, int16_t bg, int16_t& attribute) {
  attribute = static_cast<int16_t>(((fg & 16) * 8 + (bg & 15) * 16 + (fg & 15)) & 0xFF);
}

int16_t MakeAttribute(int16_t fg, int16_t bg) {
  int16_t attribute = 0;
  MakeAttribute(fg, bg, attribute);
  return attribute;
}

void SplitAttribute(int16_t& fg, int16_t& bg, int16_t attribute) {
  fg = static_cast<int16_t>((attribute & 15) + ((attribute & 128) != 0 ? 16 : 0));
  bg = static_cast<int16_t>((attribute >> 4) & 7);
}

}  // namespace lintel
