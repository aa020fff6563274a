// SPDX-License-Identifier: MIT
// The console device's ANSI.SYS interpreter.
// Understood: ESC [ r ; c H and f, A B C D (cursor moves), s and u (save and restore
// the cursor), 2J, K and 0K, m with 0 1 5 30-37 40-47; CR, LF, BS and BEL. Missing or 0
// parameters take the default (1 for positions and moves); positions are clamped to the
// screen. Departures from ANSI.SYS:
// - A CSI sequence with an unknown final byte, a private marker ("ESC [ = 7 h") or an
//   intermediate byte is dropped whole; so are J other than 2J and K other than 0K, and
//   ESC followed by any printable byte but "[". Other SGR numbers are ignored.
// - At most 16 parameters are kept and each is capped at 9999; the rest is read and dropped.
// - A control byte (other than ESC) or a byte of 128 and above inside a sequence ends
//   that sequence unfinished and is then handled as ordinary output.
// - Control bytes other than CR, LF, BS, BEL and ESC (TAB included) show their code
//   page 437 glyphs, as the BIOS draws them.
// - Wrapping at column 80 waits for the next character (see local_screen.cpp).
#include "terminal/ansi_interpreter.h"

#include <algorithm>

namespace lintel {

namespace {
constexpr uint8_t kBell = 7, kBackspace = 8, kLineFeed = 10, kCarriageReturn = 13, kEscape = 27;
}  // namespace

uint8_t ApplySgr(uint8_t attribute, const int* parameters, int count) {
  static constexpr int kReset[] = {0};
  if (count == 0) {
    parameters = kReset;
    count = 1;
  }
  for (int i = 0; i < count; ++i) {
    int p = parameters[i];
    if (p == 0) {
      attribute = 0x07;
    } else if (p == 1) {
      attribute |= 0x08;
    } else if (p == 5) {
      attribute |= 0x80;
    } else if (p >= 30 && p <= 37) {
      attribute = static_cast<uint8_t>((attribute & ~0x07) | kAnsiToPcColour[p - 30]);
    } else if (p >= 40 && p <= 47) {
      attribute = static_cast<uint8_t>((attribute & ~0x70) | kAnsiToPcColour[p - 40] << 4);
    }
  }
  return attribute;
}

struct AnsiInterpreter::CsiEntry {
  uint8_t finalByte;
  void (AnsiInterpreter::*handler)(ConsoleTarget&);
};

// clang-format off
const AnsiInterpreter::CsiEntry AnsiInterpreter::kCsiTable[] = {
    // Cursor moves and positions.
    {'A', &AnsiInterpreter::CsiCuu},
    {'B', &AnsiInterpreter::CsiCud},
    {'C', &AnsiInterpreter::CsiCuf},
    {'D', &AnsiInterpreter::CsiCub},
    {'H', &AnsiInterpreter::CsiCup},
    {'f', &AnsiInterpreter::CsiCup},
    // Erasing.
    {'J', &AnsiInterpreter::CsiEd},
    {'K', &AnsiInterpreter::CsiEl},
    // Colours.
    {'m', &AnsiInterpreter::CsiSgr},
    // Saving and restoring the cursor.
    {'s', &AnsiInterpreter::CsiScp},
    {'u', &AnsiInterpreter::CsiRcp},
};
// clang-format on

void AnsiInterpreter::Feed(std::string_view bytes, ConsoleTarget& target) {
  for (char c : bytes) {
    uint8_t byte = static_cast<uint8_t>(c);
    switch (state_) {
      case State::kGround:
        Ground(byte, target);
        break;
      case State::kEscape:
        Escape(byte, target);
        break;
      case State::kCsi:
        Csi(byte, target);
        break;
    }
  }
}

int AnsiInterpreter::ParameterCount() const { return anyField_ ? std::min(field_ + 1, kMaxParameters) : 0; }

void AnsiInterpreter::Ground(uint8_t byte, ConsoleTarget& target) {
  switch (byte) {
    case kEscape:
      state_ = State::kEscape;
      break;
    case kCarriageReturn:
      target.CarriageReturn();
      break;
    case kLineFeed:
      target.LineFeed();
      break;
    case kBackspace:
      target.Backspace();
      break;
    case kBell:
      target.RingBell();
      break;
    default:
      target.PrintCharacter(byte);
      break;
  }
}

void AnsiInterpreter::Escape(uint8_t byte, ConsoleTarget& target) {
  if (byte == '[') {
    StartCsi();
  } else if (byte == kEscape) {
    // a second ESC starts over
  } else if (byte >= 0x20 && byte <= 0x7E) {
    state_ = State::kGround;  // a two-byte escape sequence ANSI.SYS does not know
  } else {
    state_ = State::kGround;
    Ground(byte, target);
  }
}

void AnsiInterpreter::StartCsi() {
  state_ = State::kCsi;
  parameters_.fill(0);
  field_ = 0;
  anyField_ = false;
  unsupported_ = false;
}

void AnsiInterpreter::Csi(uint8_t byte, ConsoleTarget& target) {
  if (byte >= '0' && byte <= '9') {
    anyField_ = true;
    if (field_ < kMaxParameters)
      parameters_[field_] = std::min(parameters_[field_] * 10 + (byte - '0'), kMaxParameterValue);
  } else if (byte == ';') {
    anyField_ = true;
    if (field_ < kMaxParameters) ++field_;
  } else if (byte >= 0x3C && byte <= 0x3F) {
    unsupported_ = true;  // private marker
  } else if (byte >= 0x20 && byte <= 0x2F) {
    unsupported_ = true;  // intermediate byte
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::kGround;
    if (!unsupported_) Dispatch(byte, target);
  } else if (byte == kEscape) {
    state_ = State::kEscape;
  } else {
    state_ = State::kGround;
    Ground(byte, target);
  }
}

void AnsiInterpreter::Dispatch(uint8_t finalByte, ConsoleTarget& target) {
  for (const CsiEntry& entry : kCsiTable) {
    if (entry.finalByte == finalByte) {
      (this->*entry.handler)(target);
      return;
    }
  }
}

int AnsiInterpreter::Parameter(int i, int fallback) const {
  if (i >= ParameterCount() || parameters_[i] == 0) return fallback;
  return parameters_[i];
}

void AnsiInterpreter::CsiCuu(ConsoleTarget& target) {
  target.PlaceCursor(target.CursorRow() - Parameter(0, 1), target.CursorColumn());
}

void AnsiInterpreter::CsiCud(ConsoleTarget& target) {
  target.PlaceCursor(target.CursorRow() + Parameter(0, 1), target.CursorColumn());
}

void AnsiInterpreter::CsiCuf(ConsoleTarget& target) {
  target.PlaceCursor(target.CursorRow(), target.CursorColumn() + Parameter(0, 1));
}

void AnsiInterpreter::CsiCub(ConsoleTarget& target) {
  target.PlaceCursor(target.CursorRow(), target.CursorColumn() - Parameter(0, 1));
}

void AnsiInterpreter::CsiCup(ConsoleTarget& target) { target.PlaceCursor(Parameter(0, 1), Parameter(1, 1)); }

void AnsiInterpreter::CsiEd(ConsoleTarget& target) {
  if (Parameter(0, 0) == 2) target.EraseScreen();
}

void AnsiInterpreter::CsiEl(ConsoleTarget& target) {
  if (Parameter(0, 0) == 0) target.EraseToEndOfLine();
}

void AnsiInterpreter::CsiSgr(ConsoleTarget& target) {
  attribute_ = ApplySgr(attribute_, parameters_.data(), ParameterCount());
  target.SetConsoleColour(attribute_);
}

void AnsiInterpreter::CsiScp(ConsoleTarget& target) {
  savedRow_ = target.CursorRow();
  savedColumn_ = target.CursorColumn();
}

void AnsiInterpreter::CsiRcp(ConsoleTarget& target) { target.PlaceCursor(savedRow_, savedColumn_); }

}  // namespace lintel
