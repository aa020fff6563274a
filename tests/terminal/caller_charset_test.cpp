// SPDX-License-Identifier: MIT
#include "terminal/caller_charset.h"

#include <gtest/gtest.h>

#include <vector>

namespace lintel {

using namespace std::string_literals;

// Checks the choice of UTF-8 from a setting and the conversion between code page 437 and UTF-8 in
// both directions. Output is converted a whole string at a time, while input goes through a
// decoder that keeps an unfinished character between reads. The last test joins both directions
// for the upper half of the code page.
TEST(CallerCharset, ChoiceByTheVariable) {
  EXPECT_TRUE(CharsetIsUtf8("utf-8"));
  EXPECT_TRUE(CharsetIsUtf8("UTF-8"));
  EXPECT_TRUE(CharsetIsUtf8("utf8"));
  EXPECT_FALSE(CharsetIsUtf8(std::nullopt));
  EXPECT_FALSE(CharsetIsUtf8(""));
  EXPECT_FALSE(CharsetIsUtf8("cp437"));
  EXPECT_FALSE(CharsetIsUtf8(" utf-8"));
}

TEST(CallerCharset, GlyphsOutAsUtf8ControlsAndEscapesAsTheyAre) {
  EXPECT_EQ("\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97", Cp437TextToUtf8("\xC9\xCD\xBB"));  // ╔═╗
  EXPECT_EQ("\x1b[1;33m\xe2\x96\x91 caf\xc3\xa9\r\n\a\x7f"s,
            Cp437TextToUtf8("\x1b[1;33m\xB0 caf\x82\r\n\a\x7f"s));
  // The s suffix keeps the length; as a plain C string this text would end at its leading NUL.
  EXPECT_EQ("\x00\x01\x1f"s, Cp437TextToUtf8("\x00\x01\x1f"s));
  EXPECT_EQ("\xc2\xa0", Cp437TextToUtf8("\xFF"));  // never a telnet IAC on the wire
}

// What has no single-byte form is dropped without a substitute. In "cut short by a lead", E2 is
// given up when C3 arrives, and C3 A9 still decodes to 0x82. Some literals are split before a
// letter such as b, which would otherwise be read as another hex digit of the escape.
TEST(CallerCharset, Utf8InAsOneCodePage437Byte) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::string decoded;
  };
  // clang-format off
  const Case cases[] = {
      {"ASCII and escapes",                 {"ab\x1b[A\r"},                           "ab\x1b[A\r"},
      {"two bytes",                         {"caf\xc3\xa9!"},                         "caf\x82!"},
      {"three bytes",                       {"\xe2\x95\x94\xe2\x95\x90"},             "\xC9\xCD"},
      {"split between reads",               {"\xe2", "\x95", "\x94x"},                 "\xC9x"},
      {"no code page 437 form",             {"a\xe2\x82\xac" "b\xf0\x9f\x98\x80" "c"}, "abc"},
      {"a glyph of a control byte",         {"\xe2\x98\xba!"},                       "!"},  // never typed as 0x01
      {"stray continuation",                {"a\x80\xbf" "b"},                        "ab"},
      {"cut short by ASCII",                {"\xc3" "a\xe2\x95" "b"},                 "ab"},
      {"cut short by a lead",               {"\xe2\xc3\xa9"},                         "\x82"},
      {"overlong and surrogate",            {"\xc0\xaf\xe0\x80\xaf\xed\xa0\x80" "z"}, "z"},
      {"beyond U+10FFFF and invalid leads", {"\xf4\x90\x80\x80\xf5\xff" "z"},         "z"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One decoder serves all reads of a case; a new one per read would lose the E2 and 95 held
    // back in the split case.
    Utf8Decoder decoder;
    std::string out;
    for (const std::string& read : c.reads) decoder.Decode(read, out);
    EXPECT_EQ(c.decoded, out);
  }
}

TEST(CallerCharset, EveryGlyphRoundTrips) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    Utf8Decoder decoder;
    std::string out;
    // Coming back to the same byte also proves that no two of these 128 glyphs share a character:
    // 0xFF goes out as C2 A0 and must return as 0xFF.
    decoder.Decode(Cp437TextToUtf8(std::string(1, static_cast<char>(byte))), out);
    EXPECT_EQ(std::string(1, static_cast<char>(byte)), out);
  }
}

}  // namespace lintel
