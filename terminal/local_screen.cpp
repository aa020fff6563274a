// SPDX-License-Identifier: MIT
// The virtual PC text screen: cells, cursor, scrolling window and colours, driven by the
// console device's interpreter (ansi_interpreter.h) and by the direct BIOS-style calls.
// row/column count from 1; rowIndex/columnIndex from 0 into the cells.
//
// Colours. ANSI.SYS keeps its own attribute, changed only by SGR, so "ESC [ 5 ; 36 m"
// blinks cyan on what the last "ESC [ 0 m" left, as DisplayText's blink form expects.
// Console text is drawn in that attribute only (grey on black after "ESC [ 0 m"), as on
// the PC. SetColour sets the BIOS-side drawing colour of Print, Teletype, Clear, LineEnd
// and their scroll fills, which the status line and the local-only messages use.
//
// Choices: ESC [ 2J clears the whole screen, rows 24-25 too, as ANSI.SYS did (the
// framework repaints the status rows after a clear). The wrap at column 80 is deferred:
// the cursor stays on column 80 and the next character goes to the next row, so that a
// full row followed by a line end (a repainted screen, the status bars) moves one row,
// not two, and never scrolls. A line feed scrolls the window only on its bottom row;
// below the window the cursor moves down to row 25 and stops there.
#include "terminal/local_screen.h"

#include <algorithm>

#include "terminal/ansi_interpreter.h"

namespace lintel {

namespace {
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBellCharacter = 7;

uint16_t Cell(uint8_t character, uint8_t attribute) {
  return static_cast<uint16_t>(attribute << 8 | character);
}
}  // namespace

std::string ScreenCells::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) text += static_cast<char>(CharAt(row, column));
  return text;
}

std::string ScreenCells::Dump() const {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) text += RowText(row) + "\n";
  return text;
}

struct LocalScreen::State : ConsoleTarget {
  ScreenCells screen;
  int windowTop = 1, windowBottom = kScreenRows;
  uint8_t colour = 0x07;         // drawing colour
  uint8_t consoleColour = 0x07;  // console text: the last SGR
  bool wrapPending = false;      // a character was drawn on column 80
  bool changed = false;          // cells or cursor differ from what the mirror was shown
  ScreenMirror* mirror = nullptr;
  AnsiInterpreter interpreter;

  State() { screen.cells.fill(Cell(kBlank, 0x07)); }

  void Present() {
    if (changed && mirror != nullptr) mirror->Present(screen);
    changed = false;
  }

  void Move(int row, int column) {
    row = std::clamp(row, 1, kScreenRows);
    column = std::clamp(column, 1, kScreenColumns);
    wrapPending = false;
    if (row != screen.cursorRow || column != screen.cursorColumn) changed = true;
    screen.cursorRow = row;
    screen.cursorColumn = column;
  }

  void Fill(int row, int firstColumn, int lastColumn, uint8_t attribute) {
    uint16_t* first = &screen.cells[(row - 1) * kScreenColumns];
    std::fill(first + firstColumn - 1, first + lastColumn, Cell(kBlank, attribute));
    changed = true;
  }

  void ScrollWindowUp(uint8_t fillAttribute) {
    auto rowStart = [this](int row) { return screen.cells.begin() + (row - 1) * kScreenColumns; };
    std::copy(rowStart(windowTop + 1), rowStart(windowBottom + 1), rowStart(windowTop));
    Fill(windowBottom, 1, kScreenColumns, fillAttribute);
  }

  void NextRow(uint8_t fillAttribute) {
    if (screen.cursorRow == windowBottom)
      ScrollWindowUp(fillAttribute);
    else
      Move(screen.cursorRow + 1, screen.cursorColumn);
    wrapPending = false;
  }

  void Draw(uint8_t character, uint8_t attribute) {
    if (wrapPending) {
      Move(screen.cursorRow, 1);
      NextRow(attribute);
    }
    screen.cells[(screen.cursorRow - 1) * kScreenColumns + screen.cursorColumn - 1] =
        Cell(character, attribute);
    changed = true;
    if (screen.cursorColumn < kScreenColumns)
      Move(screen.cursorRow, screen.cursorColumn + 1);
    else
      wrapPending = true;
  }

  void Ring() {
    Present();  // the sound goes with what is on the screen so far
    if (mirror != nullptr) mirror->Bell();
  }

  // ConsoleTarget: the interpreter's operations, in the console colour.
  void PrintCharacter(uint8_t character) override { Draw(character, consoleColour); }
  void CarriageReturn() override { Move(screen.cursorRow, 1); }
  void LineFeed() override { NextRow(consoleColour); }
  void Backspace() override { Move(screen.cursorRow, screen.cursorColumn - 1); }
  void RingBell() override { Ring(); }
  int CursorRow() const override { return screen.cursorRow; }
  int CursorColumn() const override { return screen.cursorColumn; }
  void PlaceCursor(int row, int column) override { Move(row, column); }
  void EraseScreen() override {
    screen.cells.fill(Cell(kBlank, consoleColour));
    changed = true;
    Move(1, 1);
  }
  void EraseToEndOfLine() override {
    Fill(screen.cursorRow, screen.cursorColumn, kScreenColumns, consoleColour);
    wrapPending = false;
  }
  void SetConsoleColour(uint8_t attribute) override { consoleColour = attribute; }
};

LocalScreen::LocalScreen() : state_(std::make_shared<State>()) {}

void LocalScreen::WriteConsole(std::string_view bytes) {
  state_->interpreter.Feed(bytes, *state_);
  state_->Present();
}

void LocalScreen::LineEnd() {
  state_->Move(state_->screen.cursorRow, 1);
  state_->NextRow(state_->colour);
  state_->Present();
}

void LocalScreen::SetCursor(int row, int column) {
  state_->Move(row, column);
  state_->Present();
}

int LocalScreen::CursorRow() const { return state_->screen.cursorRow; }
int LocalScreen::CursorColumn() const { return state_->screen.cursorColumn; }

void LocalScreen::ShowCursor(bool shown) {
  if (state_->screen.cursorShown != shown) state_->changed = true;
  state_->screen.cursorShown = shown;
  state_->Present();
}

void LocalScreen::SetWindow(int topRow, int bottomRow) {
  topRow = std::clamp(topRow, 1, kScreenRows);
  bottomRow = std::clamp(bottomRow, 1, kScreenRows);
  if (topRow > bottomRow) return;
  state_->windowTop = topRow;
  state_->windowBottom = bottomRow;
}

int LocalScreen::WindowTop() const { return state_->windowTop; }
int LocalScreen::WindowBottom() const { return state_->windowBottom; }

void LocalScreen::SetColour(uint8_t attribute) { state_->colour = attribute; }

uint8_t LocalScreen::Colour() const { return state_->colour; }

void LocalScreen::Clear() {
  state_->screen.cells.fill(Cell(kBlank, state_->colour));
  state_->changed = true;
  state_->Move(1, 1);
  state_->Present();
}

void LocalScreen::ClearRows(int topRow, int bottomRow) {
  topRow = std::max(topRow, 1);
  bottomRow = std::min(bottomRow, kScreenRows);
  for (int row = topRow; row <= bottomRow; ++row) state_->Fill(row, 1, kScreenColumns, state_->colour);
  state_->Move(1, 1);
  state_->Present();
}

void LocalScreen::PutCell(int row, int column, uint8_t character, uint8_t attribute) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return;
  state_->screen.cells[(row - 1) * kScreenColumns + column - 1] = Cell(character, attribute);
  state_->changed = true;
  state_->Present();
}

void LocalScreen::Teletype(uint8_t character) {
  // The BIOS teletype acts on the same four controls as the console device.
  switch (character) {
    case '\r':
      state_->CarriageReturn();
      break;
    case '\n':
      state_->NextRow(state_->colour);
      break;
    case '\b':
      state_->Backspace();
      break;
    case kBellCharacter:
      state_->Ring();
      break;
    default:
      state_->Draw(character, state_->colour);
      break;
  }
  state_->Present();
}

void LocalScreen::Print(std::string_view text) {
  for (char c : text) state_->Draw(static_cast<uint8_t>(c), state_->colour);
  state_->Present();
}

const ScreenCells& LocalScreen::Cells() const { return state_->screen; }

void LocalScreen::Bell() { state_->Ring(); }

void LocalScreen::Attach(ScreenMirror* mirror) {
  state_->mirror = mirror;
  state_->changed = true;
  state_->Present();
}

}  // namespace lintel
