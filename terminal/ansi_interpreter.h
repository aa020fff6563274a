// SPDX-License-Identifier: MIT
// The console device's ANSI.SYS interpreter: bytes in, screen operations out.
// A three-state machine (ground, ESC, CSI with parameters) and one dispatch table on the
// final byte of a CSI sequence. It keeps no cells of its own: a ConsoleTarget (the local
// screen) holds them. Departures from ANSI.SYS are listed in ansi_interpreter.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lintel {

/// The screen operations the interpreter drives. Rows and columns count from 1.
class ConsoleTarget {
 public:
  virtual ~ConsoleTarget() = default;
  /// Draws a character at the cursor in the console colour and advances; the cursor
  /// stays on column 80 until the next character, which goes to the next row.
  virtual void PrintCharacter(uint8_t character) = 0;
  virtual void CarriageReturn() = 0;
  /// Down one row; on the scrolling window's bottom row the window scrolls up instead.
  virtual void LineFeed() = 0;
  /// One column left, never past column 1.
  virtual void Backspace() = 0;
  virtual void RingBell() = 0;
  virtual int CursorRow() const = 0;
  virtual int CursorColumn() const = 0;
  /// Places the cursor, clamped to the screen.
  virtual void PlaceCursor(int row, int column) = 0;
  /// Blanks the whole screen in the console colour; cursor to row 1, column 1.
  virtual void EraseScreen() = 0;
  /// Blanks from the cursor to the end of its row in the console colour.
  virtual void EraseToEndOfLine() = 0;
  /// Console text from now on is drawn in this attribute (the result of an SGR).
  virtual void SetConsoleColour(uint8_t attribute) = 0;
};

/// ANSI colour order (30-37, 40-47) to PC colour numbers.
constexpr std::array<uint8_t, 8> kAnsiToPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

/// The attribute after SGR parameters (no parameters: as one 0): 0 grey on black,
/// 1 bright, 5 blink, 30-37 foreground, 40-47 background; others leave it alone.
uint8_t ApplySgr(uint8_t attribute, const int* parameters, int count);

class AnsiInterpreter {
 public:
  static constexpr int kMaxParameters = 16;
  static constexpr int kMaxParameterValue = 9999;

  /// Interprets bytes; a sequence cut between two calls goes on in the next.
  void Feed(std::string_view bytes, ConsoleTarget& target);
  /// The attribute SGR works on: ANSI.SYS's own, 7 at start, changed only by SGR.
  uint8_t Attribute() const { return attribute_; }
  /// Parameters of the CSI sequence being read (never above kMaxParameters).
  int ParameterCount() const;

 private:
  // Handlers, one per final byte of the dispatch table (kCsiTable).
  void CsiCuu(ConsoleTarget& target);
  void CsiCud(ConsoleTarget& target);
  void CsiCuf(ConsoleTarget& target);
  void CsiCub(ConsoleTarget& target);
  void CsiCup(ConsoleTarget& target);
  void CsiEd(ConsoleTarget& target);
  void CsiEl(ConsoleTarget& target);
  void CsiSgr(ConsoleTarget& target);
  void CsiScp(ConsoleTarget& target);
  void CsiRcp(ConsoleTarget& target);
  struct CsiEntry;
  static const CsiEntry kCsiTable[];

  enum class State { kGround, kEscape, kCsi };
  void Ground(uint8_t byte, ConsoleTarget& target);
  void Escape(uint8_t byte, ConsoleTarget& target);
  void Csi(uint8_t byte, ConsoleTarget& target);
  void StartCsi();
  void Dispatch(uint8_t finalByte, ConsoleTarget& target);
  /// Parameter i, or fallback when it is missing or 0.
  int Parameter(int i, int fallback) const;

  State state_ = State::kGround;
  std::array<int, kMaxParameters> parameters_{};
  int field_ = 0;             // the field being read; kMaxParameters: fields beyond are dropped
  bool anyField_ = false;     // a digit or ';' was seen
  bool unsupported_ = false;  // a private marker or intermediate byte: dropped at the end
  uint8_t attribute_ = 0x07;
  int savedRow_ = 1, savedColumn_ = 1;
};

}  // namespace lintel
