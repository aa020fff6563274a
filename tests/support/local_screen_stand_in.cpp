// Stand-in for the local screen while this branch has no LocalScreen of its own: the
// drop-file readers reach it through CheckDropFileExists. Every definition is weak, so
// the real platform/ screen overrides it when linked; delete this file once it is merged.
#include "platform/local_screen.h"

#define STAND_IN __attribute__((weak))

STAND_IN LocalScreen::LocalScreen() = default;
STAND_IN void LocalScreen::WriteConsole(std::string_view) {}
STAND_IN void LocalScreen::LineEnd() {}
STAND_IN void LocalScreen::SetCursor(int, int) {}
STAND_IN int LocalScreen::CursorRow() const { return 1; }
STAND_IN int LocalScreen::CursorColumn() const { return 1; }
STAND_IN void LocalScreen::ShowCursor(bool) {}
STAND_IN void LocalScreen::SetWindow(int, int) {}
STAND_IN void LocalScreen::SetColour(uint8_t) {}
STAND_IN uint8_t LocalScreen::Colour() const { return 0x07; }
STAND_IN void LocalScreen::Clear() {}
STAND_IN void LocalScreen::PutCell(int, int, uint8_t, uint8_t) {}
STAND_IN void LocalScreen::Teletype(uint8_t) {}
STAND_IN const ScreenCells& LocalScreen::Cells() const {
  static const ScreenCells kBlank;
  return kBlank;
}
STAND_IN void LocalScreen::Bell() {}
STAND_IN void LocalScreen::Attach(ScreenMirror*) {}
