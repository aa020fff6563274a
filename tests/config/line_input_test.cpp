// SPDX-License-Identifier: MIT
#include "config/line_input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace lintel {

// Covers the two steps that turn typed input into an answer: AnswerReader cuts a stream into
// lines, and ParseInputField takes the one field a line may hold. Both tests are tables run row by
// row with a trace naming the input. In the first, nullptr stands for a refused line, which must
// stay distinct from an accepted empty field.
TEST(ParseInputField, TakesOneField) {
  struct Case {
    const char* line;
    const char* field;
  };  // nullptr: "Redo from start"
  const Case kCases[] = {
      {"", ""},
      {"   ", ""},
      {"SFDOORS.DAT", "SFDOORS.DAT"},
      {"  \tMilo  \t", "Milo"},
      {"Quillon SUPPORT BBS", "Quillon SUPPORT BBS"},
      {"My, BBS", nullptr},
      {",", nullptr},
      {"\"My, BBS\"", "My, BBS"},
      {"  \"  spaced  \"  ", "  spaced  "},
      {"\"\"", ""},
      {"\"open, quote", "open, quote"},
      {"\"closed\" extra", nullptr},
      {"\"one\",\"two\"", nullptr},
      {"O\"Brien", "O\"Brien"},
      {"C:\\DOORS\\DRIFT10.CFG", "C:\\DOORS\\DRIFT10.CFG"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    std::optional<std::string> field = ParseInputField(c.line);
    if (c.field == nullptr) {
      EXPECT_FALSE(field.has_value());
    } else {
      ASSERT_TRUE(field.has_value());
      EXPECT_EQ(c.field, *field);
    }
  }
}

TEST(AnswerReader, EndsLinesAtLfCrLfOrCr) {
  struct Case {
    const char* input;
    std::vector<std::string> lines;
  };
  // A CR directly followed by LF is one line end, so "\r\r\n" holds two empty lines, not three.
  // Text left at the end without a line end still counts as a line, but an empty input gives none.
  const Case kCases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"\n\r\n\r", {"", "", ""}},
      {"\r\r\n", {"", ""}},
      {"last line", {"last line"}},
      {"a\r\n\nb", {"a", "", "b"}},
  };
  for (const Case& c : kCases) {
    // PrintToString escapes CR and LF, which would garble the trace if printed raw.
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    std::istringstream in(c.input);
    AnswerReader reader(in);
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(c.lines, lines);
  }
}

}  // namespace lintel
