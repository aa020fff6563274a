// A stand-in for the parts of LocalScreen the PCBoard readers use, for as long as this
// branch has no local screen of its own. Every definition is weak: once the real
// platform/local_screen.cpp is linked, its definitions take over and this file can go.
#include <map>

#include "platform/local_screen.h"

namespace {
struct StubScreen {
  ScreenCells cells;
  uint8_t colour = 0x07;
};

StubScreen& StateOf(const LocalScreen* screen) {
  static std::map<const LocalScreen*, StubScreen> screens;
  return screens[screen];
}

void Blank(StubScreen& s) {
  for (uint16_t& cell : s.cells.cells) cell = static_cast<uint16_t>(s.colour << 8 | ' ');
}
}  // namespace

__attribute__((weak)) LocalScreen::LocalScreen() { Blank(StateOf(this) = StubScreen{}); }

__attribute__((weak)) void LocalScreen::SetColour(uint8_t attribute) { StateOf(this).colour = attribute; }

__attribute__((weak)) void LocalScreen::Clear() {
  StubScreen& s = StateOf(this);
  Blank(s);
  s.cells.cursorRow = s.cells.cursorColumn = 1;
}

__attribute__((weak)) void LocalScreen::SetCursor(int row, int column) {
  StateOf(this).cells.cursorRow = row;
  StateOf(this).cells.cursorColumn = column;
}

__attribute__((weak)) void LocalScreen::LineEnd() {
  ScreenCells& c = StateOf(this).cells;
  c.cursorColumn = 1;
  if (c.cursorRow < kScreenRows) ++c.cursorRow;
}

__attribute__((weak)) void LocalScreen::Teletype(uint8_t character) {
  StubScreen& s = StateOf(this);
  ScreenCells& c = s.cells;
  c.cells[(c.cursorRow - 1) * kScreenColumns + c.cursorColumn - 1] = static_cast<uint16_t>(s.colour << 8 | character);
  if (++c.cursorColumn > kScreenColumns) LineEnd();
}

__attribute__((weak)) const ScreenCells& LocalScreen::Cells() const { return StateOf(this).cells; }
