// SPDX-License-Identifier: MIT
#include "terminal/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lintel {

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

// driftcfg's screen texts and the sysop's answers.
TEST(Cp437, TextToUtf8MapsBoxCharactersAndKeepsAscii) {
  struct Case {
    const char* cp437;
    const char* utf8;
  };
  const Case kCases[] = {
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},  // top border
      {"\xBA", "\u2551"},
      {"\xC8\xBC", "\u255A\u255D"},
      {"DRIFT10.CFG \r\n", "DRIFT10.CFG \r\n"},
      {"\x80\xE1\xB0\xFE\xFF", "\u00C7\u00DF\u2591\u25A0\u00A0"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.utf8, Cp437TextToUtf8(c.cp437)) << c.cp437;
}

TEST(Cp437, Utf8TextStoresWhatCodePage437HasAndQuestionMarksTheRest) {
  struct Case {
    const char* utf8;
    const char* cp437;
  };
  const Case kCases[] = {
      {"Caf\u00e9 BBS", "Caf\x82 BBS"},
      {"\u2554\u2550\u2557 \u00f1\u00df\u00a0", "\xC9\xCD\xBB \xA4\xE1\xFF"},
      {"\u20ac5 \U0001F600 \u0100", "?5 ? ?"},  // no code page 437 form
      {"e\u0301", "e?"},                        // a combining accent is a character of its own
      {"\u0085", "?"},                          // a C1 control
      {"plain ASCII, \"quoted\"", "plain ASCII, \"quoted\""},
      // Bytes that are no UTF-8 character are code page 437 already.
      {"Caf\x82", "Caf\x82"},
      {"\xC3", "\xC3"},  // cut short at the end
      {"\xC3(", "\xC3("},
      {"\xC0\xAF\xE0\x80\xAF", "\xC0\xAF\xE0\x80\xAF"},  // overlong forms
      {"\xED\xA0\x80", "\xED\xA0\x80"},                  // a surrogate
      {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},          // past U+10FFFF
  };
  for (const Case& c : kCases) EXPECT_EQ(c.cp437, Utf8TextToCp437(c.utf8)) << c.utf8;
}

TEST(Cp437, Utf8TextTakesBackEveryCharacterTheOtherWayGives) {
  std::string all;
  for (int byte = 0x20; byte < 0x100; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(all, Utf8TextToCp437(Cp437TextToUtf8(all)));
}

}  // namespace lintel
