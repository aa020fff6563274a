// SPDX-License-Identifier: MIT
// Frame-to-frame rendering of the 80 x 25 PC screen onto an ANSI terminal.
// The terminal's colour at the start of a frame is taken as unknown, so the first cell
// drawn always sets it. The bottom-right cell is written with autowrap off: a terminal
// that wraps eagerly would otherwise scroll the whole screen up a line.
#include "terminal/terminal_renderer.h"

#include <array>

#include "terminal/cp437.h"

namespace lintel {

namespace {

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";
// Unchanged cells between two changes that are resent rather than skipped with a
// cursor move, which costs about as many bytes.
constexpr int kMergeGap = 4;

// PC colour order (blue, green, cyan, red, ...) to ANSI order (red, green, yellow, ...).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct SgrTable {
  std::array<std::string, 256> text;
  SgrTable() {
    for (int attribute = 0; attribute < 256; ++attribute) {
      int foreground = kAnsiOfPc[attribute & 7] + ((attribute & 8) ? 90 : 30);
      int background = kAnsiOfPc[(attribute >> 4) & 7] + 40;
      std::string& sgr = text[attribute];
      sgr = "\x1b[0;" + std::to_string(foreground) + ";" + std::to_string(background);
      if (attribute & 0x80) sgr += ";5";
      sgr += "m";
    }
  }
};

void AppendNumber(std::string& out, int number) {
  if (number >= 10) out += static_cast<char>('0' + number / 10);
  out += static_cast<char>('0' + number % 10);
}

void MoveTo(std::string& out, int row, int column) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

// Cells first..lastColumn of one row, from a cursor move on; sgr is the attribute the
// terminal draws in (-1 unknown) and is kept up to date.
void DrawRun(std::string& out, const ScreenCells& now, int row, int first, int lastColumn, int& sgr) {
  MoveTo(out, row, first);
  for (int column = first; column <= lastColumn; ++column) {
    uint16_t cell = now.At(row, column);
    int attribute = cell >> 8;
    if (attribute != sgr) {
      out += SgrOfAttribute(static_cast<uint8_t>(attribute));
      sgr = attribute;
    }
    std::string_view glyph = Cp437ToUtf8(static_cast<uint8_t>(cell & 0xFF));
    if (row == kScreenRows && column == kScreenColumns) {
      out += "\x1b[?7l";
      out += glyph;
      out += "\x1b[?7h";
    } else {
      out += glyph;
    }
  }
}

// The changed cells of one row as runs.
void DrawRow(std::string& out, const ScreenCells* last, const ScreenCells& now, int row, int& sgr) {
  if (last == nullptr) {
    DrawRun(out, now, row, 1, kScreenColumns, sgr);
    return;
  }
  int column = 1;
  while (column <= kScreenColumns) {
    if (last->At(row, column) == now.At(row, column)) {
      ++column;
      continue;
    }
    int first = column, end = column;  // end: last changed column of the run
    for (int next = column + 1; next <= kScreenColumns && next <= end + kMergeGap + 1; ++next) {
      if (last->At(row, next) != now.At(row, next)) end = next;
    }
    DrawRun(out, now, row, first, end, sgr);
    column = end + 1;
  }
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

std::string_view SgrOfAttribute(uint8_t attribute) {
  static const SgrTable table;
  return table.text[attribute];
}

std::string RenderFrame(const ScreenCells* last, const ScreenCells& now) {
  std::string out;
  bool cellsChanged = last == nullptr || last->cells != now.cells;
  bool cursorWasShown = last != nullptr && last->cursorShown;
  bool hidden = false;  // the cursor is hidden by this frame already
  if (cellsChanged && (last == nullptr || last->cursorShown)) {
    out += kHideCursor;  // no cursor dancing across the screen while cells are drawn
    hidden = true;
  }
  if (last == nullptr) out += "\x1b[0m\x1b[2J";
  int sgr = -1;
  if (cellsChanged) {
    for (int row = 1; row <= kScreenRows; ++row) DrawRow(out, last, now, row, sgr);
  }
  int row = Clamp(now.cursorRow, 1, kScreenRows);
  int column = Clamp(now.cursorColumn, 1, kScreenColumns);
  if (now.cursorShown) {
    bool moved =
        last == nullptr || last->cursorRow != now.cursorRow || last->cursorColumn != now.cursorColumn;
    if (cellsChanged || moved || !cursorWasShown) MoveTo(out, row, column);
    if (hidden || !cursorWasShown) out += kShowCursor;
  } else if (!hidden && (last == nullptr || last->cursorShown)) {
    out += kHideCursor;
  }
  return out;
}

std::string RenderScreenAsLines(const ScreenCells& screen) {
  auto blankOnBlack = [&](int row, int column) {
    uint16_t cell = screen.At(row, column);
    uint8_t character = cell & 0xFF;
    return (character == ' ' || character == 0) && ((cell >> 8) & 0x70) == 0;
  };
  auto lastColumnOf = [&](int row) {
    int column = kScreenColumns;
    while (column > 0 && blankOnBlack(row, column)) --column;
    return column;
  };
  int lastRow = kScreenRows;
  while (lastRow > 0 && lastColumnOf(lastRow) == 0) --lastRow;
  std::string out;
  for (int row = 1; row <= lastRow; ++row) {
    int sgr = -1;
    int end = lastColumnOf(row);
    for (int column = 1; column <= end; ++column) {
      uint16_t cell = screen.At(row, column);
      if ((cell >> 8) != sgr) {
        sgr = cell >> 8;
        out += SgrOfAttribute(static_cast<uint8_t>(sgr));
      }
      out += Cp437ToUtf8(static_cast<uint8_t>(cell & 0xFF));
    }
    out += "\x1b[0m\r\n";
  }
  return out;
}

}  // namespace lintel
