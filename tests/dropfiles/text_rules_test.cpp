// SPDX-License-Identifier: MIT
#include "dropfiles/text_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include "text_drop_fixture.h"

namespace lintel {

namespace {
// The expected value is 64 bits wide because LeadingNumber is checked here before Int16Of or
// Int32Of narrows its result.
struct NumberCase {
  const char* text;
  int64_t value;
};
// clang-format off
const NumberCase kNumberCases[] = {
    {"",           0},
    {"abc",        0},
    {"   42",      42},
    {"42abc",      42},
    {"-17",        -17},
    {"+8",         8},
    {"-",          0},
    {"- 5",        0},
    {"1 2",        1},
    // Rounded half to even.
    {"2.5",        2},
    {"3.5",        4},
    {"-2.5",       -2},
    {"-3.5",       -4},
    {"2.51",       3},
    {"2.50000001", 3},
    {"2.49999",    2},
    {".5",         0},
    {".6",         1},
    {"7.",         7},
    {"0.5",        0},
    {"1.5",        2},
    // What ends the literal.
    {"1e999",      1},
    {"12:30",      12},
    {"007",        7},
    {"1,200",      1},
    {"\t5",        0},  // only blanks are skipped
};
// clang-format on
}  // namespace

// A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 2.50000001 is past the tie and
// gives 3, so digits after the first decimal count too. A sign must stand directly before the
// number: "- 5" gives 0, and so does text with no number at its start.
TEST(LeadingNumber, ReadsTheLeadingLiteralRoundedHalfToEven) {
  for (const NumberCase& c : kNumberCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value, LeadingNumber(c.text));
  }
}

TEST(LeadingNumber, ClampsToTheFieldWidthInsteadOfWrapping) {
  EXPECT_EQ(32767, Int16Of("32767"));
  EXPECT_EQ(32767, Int16Of("32768"));
  EXPECT_EQ(-32768, Int16Of("-32768"));
  EXPECT_EQ(-32768, Int16Of("-99999"));
  EXPECT_EQ(32767, Int16Of("32767.5"));  // rounds to 32768, still clamped
  EXPECT_EQ(70000, Int32Of("70000"));
  EXPECT_EQ(std::numeric_limits<int32_t>::max(), Int32Of("2147483648"));
  EXPECT_EQ(std::numeric_limits<int32_t>::min(), Int32Of("-9999999999999999999999"));

  std::string digits(100 * 1024, '9');
  // A literal too long for 64 bits stops at kNumberCeiling, so the narrower functions still
  // receive a large value to clamp and not a wrapped one.
  EXPECT_EQ(kNumberCeiling, LeadingNumber(digits));
  EXPECT_EQ(32767, Int16Of(digits));
  EXPECT_EQ(std::numeric_limits<int32_t>::min(), Int32Of("-" + digits + ".5"));
  // The exponent is not applied, but the 5001 digits before it are enough to reach the limit.
  EXPECT_EQ(32767, Int16Of("1" + std::string(5000, '0') + "e999"));
}

TEST(TextRules, SmallTests) {
  EXPECT_TRUE(IsY("Y"));
  // The match is exact: lower case, a trailing blank or a longer word all count as no.
  for (const char* no : {"y", "N", "", "Y ", "YES"}) EXPECT_FALSE(IsY(no)) << no;
  EXPECT_TRUE(EqualsIgnoringCase("local", "LOCAL"));
  EXPECT_FALSE(EqualsIgnoringCase("locals", "LOCAL"));
  EXPECT_EQ("a b", TrimBlanks("  a b  "));
  EXPECT_EQ("\ta\t", TrimBlanks(" \ta\t "));  // blanks are spaces only
  // The colon after the digits is ignored, and a name without digits gives port 0.
  EXPECT_EQ(2, ComPortOf("COM2:"));
  EXPECT_EQ(0, ComPortOf("COM"));
  EXPECT_EQ(16, ComPortOf("COM16"));
  // Parsing and range checking are separate steps: ComPortOf returns 16 as it stands, and a caller
  // has to ask IsComPortInRange before using it.
  EXPECT_FALSE(IsComPortInRange(16));
  EXPECT_EQ(9 * 60 + 35, MinutesOfTimeText("09:35"));
  EXPECT_EQ(0, MinutesOfTimeText(""));
  EXPECT_EQ("-12", NumberText(-12));
  EXPECT_EQ("0", NumberText(0));
  // The literal is split because a hex escape takes in each hex digit that follows: "\x01a" would
  // be one character, and so would "\x7fb". Bytes below 0x20 and 0x7F are dropped, while the space
  // and the bytes from 0x80 up stay.
  EXPECT_EQ("ab \x80\xFF", WithoutControlCharacters("\x01"
                                                    "a\t\x1f\x7f"
                                                    "b\r\n \x80\xFF\x1b"));
}

TEST(DropFileWriter, EndsEveryLineWithCrLf) {
  DropFileWriter out;
  out.Line("COM1");
  out.Line("");
  out.Number(-5);
  out.Number(2400);
  out.YesNo(true);
  out.YesNo(false);
  EXPECT_EQ("COM1\r\n\r\n-5\r\n2400\r\nY\r\nN\r\n", out.Content());
}

using LineTableTest = TextDropTest;

// The five lines end in CR LF, LF, CR, CR LF and CR LF, so a lone CR ends a line and a CR LF pair
// counts once. The path is put in upper case and read in lower case, so the lookup must ignore
// case.
TEST_F(LineTableTest, TakesEveryLineEndStopsAtMaximumAndLeavesMissingLinesEmpty) {
  files_.Put("C:\\BBS\\DROP.TXT", "  one  \r\ntwo\nthree\rfour\r\nfive\r\n");
  LineTable table = ReadLineTable("c:\\bbs\\drop.txt", 4);
  EXPECT_EQ(4, table.LinesRead());
  EXPECT_EQ("one", table[1]);
  EXPECT_EQ("two", table[2]);
  EXPECT_EQ("three", table[3]);
  EXPECT_EQ("four", table[4]);
  EXPECT_EQ("", table[5]);  // beyond the maximum: not read
  // Indexes follow the file's line numbers from 1. Index 0 is no line and reads as empty, as do
  // indexes past the last line read.
  EXPECT_EQ("", table[0]);

  LineTable shortTable = ReadLineTable("C:\\BBS\\DROP.TXT", 30);
  // The CR LF after "five" ends that line and does not start an empty sixth one.
  EXPECT_EQ(5, shortTable.LinesRead());
  EXPECT_EQ("", shortTable[6]);
  EXPECT_EQ("", shortTable[30]);

  LineTable untrimmed = ReadLineTable("C:\\BBS\\DROP.TXT", 2, LineTrim::kNone);
  EXPECT_EQ("  one  ", untrimmed[1]);
}

TEST_F(LineTableTest, EmptyFileAndHugeLine) {
  files_.Put("EMPTY.TXT", "");
  EXPECT_EQ(0, ReadLineTable("EMPTY.TXT", 5).LinesRead());
  files_.Put("HUGE.TXT", std::string(100 * 1024, 'x') + "\nnext");
  LineTable table = ReadLineTable("HUGE.TXT", 5);
  EXPECT_EQ(std::string(TextInput::kMaxLineLength, 'x'), table[1]);
  EXPECT_EQ("next", table[2]);
}

TEST_F(LineTableTest, MissingFileIsARunTimeFailure) {
  std::optional<RuntimeFailure> failure = FailureOf([] { ReadLineTable("NONE.TXT", 3); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(kErrorFileNotFound, failure->errorNumber());
}

// Single-digit month, day, hour and minute show the padding, and 9 * 60 + 5 gives the 545 minutes.
TEST_F(LineTableTest, ClockTextsHaveTwoDigitsEach) {
  clock_.Set({2004, 3, 7, 9, 5, 0, 0});
  EXPECT_EQ("09:05", CurrentTimeText());
  EXPECT_EQ("03-07-04", TodayDateText());
  SetLogonTimeFromClock();
  EXPECT_EQ("09:05", Caller.LogonTimeText);
  EXPECT_EQ(545, Caller.LogonMinutes);
}

}  // namespace lintel
