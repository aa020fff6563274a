// SPDX-License-Identifier: MIT
// The one UTF-8 decoder, byte by byte, at the edges of what is well-formed.
#include "terminal/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace lintel {

namespace {

std::string Hex(std::string_view bytes) {
  std::string text;
  char piece[4];
  for (char c : bytes) {
    std::snprintf(piece, sizeof piece, "%s%02X", text.empty() ? "" : " ", static_cast<uint8_t>(c));
    text += piece;
  }
  return text;
}

// What the reader makes of the bytes, fed as its callers feed it (a byte that breaks a
// character is fed again on its own): one line per character, plain byte or broken run.
std::vector<std::string> Read(const std::string& bytes) {
  std::vector<std::string> events;
  Utf8Reader reader;
  char text[16];
  for (size_t i = 0; i < bytes.size();) {
    switch (reader.Feed(static_cast<uint8_t>(bytes[i]))) {
      case Utf8Reader::Step::kPlain:
        events.push_back("plain " + Hex(bytes.substr(i, 1)));
        break;
      case Utf8Reader::Step::kMore:
        break;
      case Utf8Reader::Step::kCharacter:
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(reader.CodePoint()));
        events.push_back(text);
        break;
      case Utf8Reader::Step::kBroken:
        events.push_back("broken " + Hex(reader.Pending()));
        reader.Reset();
        continue;
    }
    ++i;
  }
  if (reader.InProgress()) events.push_back("pending " + Hex(reader.Pending()));
  return events;
}

}  // namespace

TEST(Utf8Reader, TakesWellFormedCharactersOnly) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> events;
  };
  // clang-format off
  const Case cases[] = {
      // The smallest and largest character of each length.
      {"ascii",                   "a\x7F",              {"plain 61", "plain 7F"}},
      {"two bytes",               "\xC2\x80\xDF\xBF",   {"U+0080", "U+07FF"}},
      {"three bytes",             "\xE0\xA0\x80\xEF\xBF\xBF", {"U+0800", "U+FFFF"}},
      {"four bytes",              "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {"U+10000", "U+10FFFF"}},
      {"last before surrogates",  "\xED\x9F\xBF",       {"U+D7FF"}},
      // Overlong forms, surrogates and code points past U+10FFFF.
      {"overlong leads C0, C1",   "\xC0\xAF\xC1\xBF",   {"plain C0", "plain AF", "plain C1", "plain BF"}},
      {"overlong three bytes",    "\xE0\x9F\xBF",       {"broken E0", "plain 9F", "plain BF"}},
      {"overlong four bytes",     "\xF0\x8F\xBF\xBF",   {"broken F0", "plain 8F", "plain BF", "plain BF"}},
      {"surrogate",               "\xED\xA0\x80",       {"broken ED", "plain A0", "plain 80"}},
      {"past U+10FFFF",           "\xF4\x90\x80\x80",   {"broken F4", "plain 90", "plain 80", "plain 80"}},
      {"leads F5-FF",             "\xF5\xFF",           {"plain F5", "plain FF"}},
      // Characters cut short.
      {"stray continuation",      "\x80\xBF",           {"plain 80", "plain BF"}},
      {"cut short by ascii",      "\xE2\x95" "a",       {"broken E2 95", "plain 61"}},
      {"cut short by a lead",     "\xC3\xC3\xA9",       {"broken C3", "U+00E9"}},
      {"cut short by a fifth byte", "\xF0\x9F\x98\x80\x80", {"U+1F600", "plain 80"}},
      {"cut short at the end",    "\xE2\x95",           {"pending E2 95"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.events, Read(c.bytes));
  }
}

TEST(Utf8Reader, ReadsBackWhatAppendUtf8Writes) {
  for (char32_t codePoint : {0x00, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF}) {
    SCOPED_TRACE(static_cast<unsigned>(codePoint));
    std::string bytes;
    AppendUtf8(bytes, codePoint);
    size_t expectedLength = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
    EXPECT_EQ(expectedLength, bytes.size());
    if (codePoint < 0x80) continue;
    Utf8Reader reader;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) ASSERT_EQ(Utf8Reader::Step::kMore, reader.Feed(bytes[i]));
    ASSERT_EQ(Utf8Reader::Step::kCharacter, reader.Feed(bytes.back()));
    EXPECT_EQ(codePoint, reader.CodePoint());
  }
}

}  // namespace lintel
