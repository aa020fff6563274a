#include "config/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437ToUtf8, MapsBoxCharactersAndKeepsAscii) {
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
  for (const Case& c : kCases) EXPECT_EQ(c.utf8, Cp437ToUtf8(c.cp437)) << c.cp437;
}

TEST(Utf8ToCp437, StoresWhatCodePage437HasAndQuestionMarksTheRest) {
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
  for (const Case& c : kCases) EXPECT_EQ(c.cp437, Utf8ToCp437(c.utf8)) << c.utf8;
}

TEST(Utf8ToCp437, TakesBackEveryCharacterCp437ToUtf8Gives) {
  std::string all;
  for (int byte = 0x20; byte < 0x100; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(all, Utf8ToCp437(Cp437ToUtf8(all)));
}
