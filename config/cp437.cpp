// Code page 437 and UTF-8: one table of the Unicode code points of bytes 128 to 255.
#include "config/cp437.h"

namespace {

// Indexed by byte minus 0x80, so the order is fixed: byte E1 is entry 97, U+00DF. Each entry lies
// between U+0080 and U+FFFF, which AppendUtf8 relies on.
const char32_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Writes two or three bytes and has no form for ASCII or for code points past U+FFFF. U+00E9 gives
// C3 A9, U+2551 gives E2 95 91.
void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (codePoint & 0x3F));
}

// The length of the well-formed UTF-8 character at the start of text (no overlong
// forms, surrogates or code points past U+10FFFF), and its code point; 0 when none.
std::size_t DecodeUtf8(std::string_view text, char32_t& codePoint) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads the first byte unchecked, so text must not be empty; Utf8ToCp437 calls it only while
  // input is left.
  unsigned char lead = byte(0);
  std::size_t length;
  char32_t low;  // the smallest code point of that length
  // C0 and C1 could only begin overlong forms, and leads above F4 only code points past U+10FFFF,
  // so neither has a branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, low = 0x80, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, low = 0x800, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, low = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  // Catches what the lead byte alone can't show: E0 81 81 decodes to 0x41, below the 0x800 a
  // three-byte form needs. codePoint has been changed by then, so callers must go by the length.
  if (codePoint < low || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

// Searches the table backwards: U+00E9 is entry 2 and gives byte 82, while U+20AC is not listed
// and gives "?".
char Cp437Byte(char32_t codePoint) {
  for (int i = 0; i < 128; ++i)
    if (kUpperHalf[i] == codePoint) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  // No table entry needs more than three bytes, so this is enough for any input.
  out.reserve(cp437.size() * 3);
  for (char c : cp437) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      out += c;
    else
      AppendUtf8(out, kUpperHalf[byte - 0x80]);
  }
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t codePoint = 0;
    // DecodeUtf8 returns 0 or 2 to 4, so a length of 1 can only mean ASCII, for which codePoint
    // stays unused.
    std::size_t length = static_cast<unsigned char>(utf8.front()) < 0x80 ? 1 : DecodeUtf8(utf8, codePoint);
    if (length == 0) {
      out += utf8.front();  // no UTF-8 here: a code page 437 byte as it stands
      // Skips one byte only, so decoding starts afresh at the next: a lone 82 before "A" is kept
      // and "A" follows as usual.
      length = 1;
    } else if (length == 1) {
      out += utf8.front();
    } else {
      out += Cp437Byte(codePoint);
    }
    utf8.remove_prefix(length);
  }
  return out;
}
