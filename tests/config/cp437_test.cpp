#include "config/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437ToUtf8, MapsBoxCharactersAndKeepsAscii) {
  struct Case { const char* cp437; const char* utf8; };
  const Case kCases[] = {
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},  // top border
      {"\xBA", "\u2551"},
      {"\xC8\xBC", "\u255A\u255D"},
      {"DRIFT10.CFG \r\n", "DRIFT10.CFG \r\n"},
      {"\x80\xE1\xB0\xFE\xFF", "\u00C7\u00DF\u2591\u25A0\u00A0"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.utf8, Cp437ToUtf8(c.cp437)) << c.cp437;
}
