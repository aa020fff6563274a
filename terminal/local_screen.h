// SPDX-License-Identifier: MIT
// The sysop's local screen: a virtual 80 x 25 PC text screen.
// Cells hold a code page 437 character in the low byte and a PC attribute in the high
// byte. Rows and columns count from 1. Text written to the console device is
// interpreted as ANSI.SYS did; cells can also be written directly. The screen is kept
// whether or not anybody watches; an attached mirror (the terminal renderer) is shown
// every change.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lintel {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kScreenCells = kScreenRows * kScreenColumns;
/// Attribute bytes for SetColour and direct writes (background in the high nibble,
/// foreground in the low one).
constexpr uint8_t kGreyOnBlack = 0x07, kLightCyanOnBlack = 0x0B, kLightRedOnBlack = 0x0C;

struct ScreenCells {
  std::array<uint16_t, kScreenCells> cells{};
  int cursorRow = 1, cursorColumn = 1;
  bool cursorShown = true;

  uint16_t At(int row, int column) const { return cells[(row - 1) * kScreenColumns + column - 1]; }
  uint8_t CharAt(int row, int column) const { return At(row, column) & 0xFF; }
  uint8_t AttributeAt(int row, int column) const { return At(row, column) >> 8; }
  /// The characters of one row (trailing blanks kept), for tests and failed asserts.
  std::string RowText(int row) const;
  /// Every row, one line each.
  std::string Dump() const;
  bool operator==(const ScreenCells&) const = default;
};

class ScreenMirror {
 public:
  virtual ~ScreenMirror() = default;
  virtual void Present(const ScreenCells& screen) = 0;
  virtual void Bell() = 0;
};

class LocalScreen {
 public:
  LocalScreen();
  /// The console device: interprets ANSI.SYS sequences and text from the cursor on
  /// (ansi_interpreter.cpp lists what it understands). Every byte value is safe.
  void WriteConsole(std::string_view bytes);
  /// The screen's own line end: column 1 of the next row, scrolling the window at its foot.
  void LineEnd();
  /// Places the cursor, clamped to the screen.
  void SetCursor(int row, int column);
  int CursorRow() const;
  int CursorColumn() const;
  void ShowCursor(bool shown);
  /// The scrolling window, rows topRow..bottomRow (1..23 or 1..25; 1..25 at start).
  /// Rows are clamped to the screen; a window with top below bottom is ignored.
  void SetWindow(int topRow, int bottomRow);
  int WindowTop() const;
  int WindowBottom() const;
  /// The drawing colour (attribute) for Print, Teletype, clears, line ends and scroll
  /// fills. Console text keeps the colour of the last ANSI colour sequence.
  void SetColour(uint8_t attribute);
  uint8_t Colour() const;
  /// Clears the whole screen in the drawing colour; cursor to row 1, column 1.
  void Clear();
  /// Clears rows topRow..bottomRow in the drawing colour; cursor to row 1, column 1.
  void ClearRows(int topRow, int bottomRow);
  /// A direct cell write; the cursor does not move. Cells off the screen are ignored.
  void PutCell(int row, int column, uint8_t character, uint8_t attribute);
  /// Writes one character at the cursor in the drawing colour and advances (BIOS
  /// teletype); CR, LF, backspace and bell act as on the console device.
  void Teletype(uint8_t character);
  /// BIOS-style text at the cursor in the drawing colour: every byte is drawn as its
  /// glyph (nothing is interpreted), wrapping at column 80.
  void Print(std::string_view text);
  /// Cells and cursor; copy the value to keep it.
  const ScreenCells& Cells() const;
  /// The local bell, rung on the mirror.
  void Bell();
  /// The mirror to show changes on (shown the screen at once), or nullptr for none.
  /// Every public call that changes cells or cursor presents them once at its end.
  void Attach(ScreenMirror* mirror);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace lintel
