#include "terminal/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {
struct GlyphCase {
  uint8_t byte;
  const char* utf8;
};
const GlyphCase kGlyphs[] = {
    {0x00, " "},      {0x01, "\u263A"}, {0x03, "\u2665"}, {0x10, "\u25BA"}, {0x11, "\u25C4"},
    {0x18, "\u2191"}, {0x19, "\u2193"}, {0x1A, "\u2192"}, {0x1B, "\u2190"}, {'A', "A"},
    {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9E, "\u20A7"}, {0xB3, "\u2502"}, {0xC4, "\u2500"},
    {0xC9, "\u2554"}, {0xBB, "\u2557"}, {0xC8, "\u255A"}, {0xBC, "\u255D"}, {0xCD, "\u2550"},
    {0xBA, "\u2551"}, {0xDA, "\u250C"}, {0xD9, "\u2518"}, {0xDB, "\u2588"}, {0xB0, "\u2591"},
    {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
};
}  // namespace

TEST(Cp437, KeyGlyphsAsUtf8) {
  for (const GlyphCase& c : kGlyphs) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(c.utf8, Cp437ToUtf8(c.byte));
  }
}

TEST(Cp437, HighHalfIsDistinctAndMapsBack) {
  std::set<char32_t> seen;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char32_t codePoint = Cp437CodePoint(static_cast<uint8_t>(byte));
    EXPECT_GE(codePoint, 0xA0u) << byte;
    EXPECT_TRUE(seen.insert(codePoint).second) << byte;
    EXPECT_EQ(byte, Cp437FromCodePoint(codePoint));
  }
  EXPECT_EQ(-1, Cp437FromCodePoint(U'A'));       // ASCII is sent as itself
  EXPECT_EQ(-1, Cp437FromCodePoint(U'\u263A'));  // a control glyph is no key
  EXPECT_EQ(-1, Cp437FromCodePoint(U'\u00F8'));  // no PC glyph
}
