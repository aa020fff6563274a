// SPDX-License-Identifier: MIT
// The code page 437 table and its UTF-8 forms, built once, and whole texts both ways.
#include "terminal/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "terminal/utf8.h"

namespace lintel {

namespace {

// clang-format off
// Bytes 0x00-0x1F as the PC screen draws them (0x00 is a blank cell).
constexpr char16_t kLow[32] = {
    0x0020,  // 00
    0x263A,  // 01
    0x263B,  // 02
    0x2665,  // 03
    0x2666,  // 04
    0x2663,  // 05
    0x2660,  // 06
    0x2022,  // 07
    0x25D8,  // 08
    0x25CB,  // 09
    0x25D9,  // 0A
    0x2642,  // 0B
    0x2640,  // 0C
    0x266A,  // 0D
    0x266B,  // 0E
    0x263C,  // 0F
    0x25BA,  // 10
    0x25C4,  // 11
    0x2195,  // 12
    0x203C,  // 13
    0x00B6,  // 14
    0x00A7,  // 15
    0x25AC,  // 16
    0x21A8,  // 17
    0x2191,  // 18
    0x2193,  // 19
    0x2192,  // 1A
    0x2190,  // 1B
    0x221F,  // 1C
    0x2194,  // 1D
    0x25B2,  // 1E
    0x25BC,  // 1F
};

// Bytes 0x80-0xFF.
constexpr char16_t kHigh[128] = {
    0x00C7,  // 80
    0x00FC,  // 81
    0x00E9,  // 82
    0x00E2,  // 83
    0x00E4,  // 84
    0x00E0,  // 85
    0x00E5,  // 86
    0x00E7,  // 87
    0x00EA,  // 88
    0x00EB,  // 89
    0x00E8,  // 8A
    0x00EF,  // 8B
    0x00EE,  // 8C
    0x00EC,  // 8D
    0x00C4,  // 8E
    0x00C5,  // 8F
    0x00C9,  // 90
    0x00E6,  // 91
    0x00C6,  // 92
    0x00F4,  // 93
    0x00F6,  // 94
    0x00F2,  // 95
    0x00FB,  // 96
    0x00F9,  // 97
    0x00FF,  // 98
    0x00D6,  // 99
    0x00DC,  // 9A
    0x00A2,  // 9B
    0x00A3,  // 9C
    0x00A5,  // 9D
    0x20A7,  // 9E
    0x0192,  // 9F
    0x00E1,  // A0
    0x00ED,  // A1
    0x00F3,  // A2
    0x00FA,  // A3
    0x00F1,  // A4
    0x00D1,  // A5
    0x00AA,  // A6
    0x00BA,  // A7
    0x00BF,  // A8
    0x2310,  // A9
    0x00AC,  // AA
    0x00BD,  // AB
    0x00BC,  // AC
    0x00A1,  // AD
    0x00AB,  // AE
    0x00BB,  // AF
    0x2591,  // B0
    0x2592,  // B1
    0x2593,  // B2
    0x2502,  // B3
    0x2524,  // B4
    0x2561,  // B5
    0x2562,  // B6
    0x2556,  // B7
    0x2555,  // B8
    0x2563,  // B9
    0x2551,  // BA
    0x2557,  // BB
    0x255D,  // BC
    0x255C,  // BD
    0x255B,  // BE
    0x2510,  // BF
    0x2514,  // C0
    0x2534,  // C1
    0x252C,  // C2
    0x251C,  // C3
    0x2500,  // C4
    0x253C,  // C5
    0x255E,  // C6
    0x255F,  // C7
    0x255A,  // C8
    0x2554,  // C9
    0x2569,  // CA
    0x2566,  // CB
    0x2560,  // CC
    0x2550,  // CD
    0x256C,  // CE
    0x2567,  // CF
    0x2568,  // D0
    0x2564,  // D1
    0x2565,  // D2
    0x2559,  // D3
    0x2558,  // D4
    0x2552,  // D5
    0x2553,  // D6
    0x256B,  // D7
    0x256A,  // D8
    0x2518,  // D9
    0x250C,  // DA
    0x2588,  // DB
    0x2584,  // DC
    0x258C,  // DD
    0x2590,  // DE
    0x2580,  // DF
    0x03B1,  // E0
    0x00DF,  // E1
    0x0393,  // E2
    0x03C0,  // E3
    0x03A3,  // E4
    0x03C3,  // E5
    0x00B5,  // E6
    0x03C4,  // E7
    0x03A6,  // E8
    0x0398,  // E9
    0x03A9,  // EA
    0x03B4,  // EB
    0x221E,  // EC
    0x03C6,  // ED
    0x03B5,  // EE
    0x2229,  // EF
    0x2261,  // F0
    0x00B1,  // F1
    0x2265,  // F2
    0x2264,  // F3
    0x2320,  // F4
    0x2321,  // F5
    0x00F7,  // F6
    0x2248,  // F7
    0x00B0,  // F8
    0x2219,  // F9
    0x00B7,  // FA
    0x221A,  // FB
    0x207F,  // FC
    0x00B2,  // FD
    0x25A0,  // FE
    0x00A0,  // FF
};
// clang-format on

struct Tables {
  std::array<std::string, 256> utf8;
  std::array<std::pair<char32_t, uint8_t>, 128> reverse;  // sorted by code point
  Tables() {
    for (int byte = 0; byte < 256; ++byte) AppendUtf8(utf8[byte], Cp437CodePoint(static_cast<uint8_t>(byte)));
    for (int i = 0; i < 128; ++i) reverse[i] = {kHigh[i], static_cast<uint8_t>(0x80 + i)};
    std::sort(reverse.begin(), reverse.end());
  }
};

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

char32_t Cp437CodePoint(uint8_t character) {
  if (character < 0x20) return kLow[character];
  if (character == 0x7F) return 0x2302;
  if (character < 0x80) return character;
  return kHigh[character - 0x80];
}

std::string_view Cp437ToUtf8(uint8_t character) { return TheTables().utf8[character]; }

int Cp437FromCodePoint(char32_t codePoint) {
  const auto& reverse = TheTables().reverse;
  auto it = std::lower_bound(reverse.begin(), reverse.end(), std::make_pair(codePoint, uint8_t{0}));
  if (it == reverse.end() || it->first != codePoint) return -1;
  return it->second;
}

std::string Cp437TextToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += Cp437ToUtf8(byte);
    }
  }
  return text;
}

std::string Utf8TextToCp437(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  Utf8Reader reader;
  for (size_t i = 0; i < utf8.size();) {
    auto byte = static_cast<uint8_t>(utf8[i]);
    switch (reader.Feed(byte)) {
      case Utf8Reader::Step::kPlain:
        text += utf8[i];
        break;
      case Utf8Reader::Step::kMore:
        break;
      case Utf8Reader::Step::kCharacter:
        if (int character = Cp437FromCodePoint(reader.CodePoint()); character >= 0) {
          text += static_cast<char>(character);
        } else {
          text += '?';
        }
        break;
      case Utf8Reader::Step::kBroken:
        text += reader.Pending();  // no UTF-8 here: code page 437 bytes as they stand
        reader.Reset();
        continue;  // the byte again, on its own
    }
    ++i;
  }
  text += reader.Pending();  // cut short at the end
  return text;
}

}  // namespace lintel
