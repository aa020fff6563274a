// SPDX-License-Identifier: MIT
// The byte helpers of the PCBoard layouts: integers, texts, dates, day numbers, clamps.
#include "dropfiles/pcboard_records.h"

#include <gtest/gtest.h>

namespace lintel {

TEST(PcboardRecords, LittleEndianIntegers) {
  std::string record("\x34\x12\xFE\xFF\x78\x56\x34\x12\xFF", 9);
  EXPECT_EQ(0x1234, GetInt16(record, 0));
  // Bytes FE FF make 0xFFFE, which a signed 16-bit field reads as -2; the single byte FF at 8 is
  // read unsigned, as 255.
  EXPECT_EQ(-2, GetInt16(record, 2));
  EXPECT_EQ(0x12345678, GetInt32(record, 4));
  EXPECT_EQ(255, GetByte(record, 8));
  PutInt16(record, 0, -300);
  PutInt32(record, 4, -7);
  // -300 is 0xFED4 and goes out low byte first, as D4 FE. Bytes 2, 3 and 8 lie outside the two
  // fields and must stay as they were.
  EXPECT_EQ(std::string("\xD4\xFE\xFE\xFF\xF9\xFF\xFF\xFF\xFF", 9), record);
}

TEST(PcboardRecords, TextsAreCutOrBlankPaddedAndTrimmedOfBlanksOnly) {
  std::string record = "xxxxxxxxxx";
  PutText(record, {2, 4}, "AB");
  EXPECT_EQ("xxAB  xxxx", record);
  PutText(record, {2, 4}, "LONGER");
  EXPECT_EQ("xxLONGxxxx", record);
  EXPECT_EQ("A B", TrimBlanks("  A B  "));
  EXPECT_EQ("", TrimBlanks("   "));
  // A NUL is not a blank, so trimming stops at it. The explicit length 4 keeps the literal from
  // ending at its own NUL.
  EXPECT_EQ(std::string("\0A", 2), TrimBlanks(std::string(" \0A ", 4)));
  // Here each NUL counts as a blank: the field reads as " A B  " and the trimmed result keeps the
  // inner one.
  EXPECT_EQ("A B", FieldTextNulsBlank(std::string("\0A\0B\0\0", 6), {0, 6}));
}

TEST(PcboardRecords, FlagTexts) {
  EXPECT_EQ(-1, FlagFromText("-1"));
  EXPECT_EQ(0, FlagFromText(" 0"));
  EXPECT_EQ(0, FlagFromText("1 "));
  EXPECT_EQ(0, FlagFromText(" -"));
  EXPECT_EQ("-1", FlagText(-1));
  EXPECT_EQ(" 0", FlagText(0));
}

TEST(PcboardRecords, CallDatesTurnAroundBothWays) {
  EXPECT_EQ("12-20-93", CallDateFromYymmdd("931220"));
  EXPECT_EQ("931220", YymmddFromCallDate("12-20-93"));
  EXPECT_EQ("  -  -  ", CallDateFromYymmdd("      "));
  EXPECT_EQ("      ", YymmddFromCallDate("  -  -  "));
  // A date that is short or missing gives what there is, never more.
  EXPECT_EQ("1220", YymmddFromCallDate("12-20"));
  EXPECT_EQ("", YymmddFromCallDate(""));
}

TEST(PcboardRecords, DayNumbers) {
  struct Case {
    const char* date;
    // Unsigned, because late dates pass 32767: 991231 gives 36159 + 31 + 334 = 36524.
    uint16_t day;
  };
  const Case cases[] = {
      {"991231", 99 * 36525 / 100 + 31 + 334},
      {"930101", 93 * 36525 / 100 + 1},
      {"000301", 59 + 1},      // no leap-day correction
      {"921315", 33603 + 15},  // month 13 adds nothing
      {"000000", 0},
      {"      ", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(c.day, DayNumberOf(c.date));
  }
}

TEST(PcboardRecords, OneByteFieldsClampInsteadOfWrapping) {
  EXPECT_EQ(0, ClampToByte(-1));
  EXPECT_EQ(0, ClampToByte(0));
  EXPECT_EQ(255, ClampToByte(255));
  EXPECT_EQ(255, ClampToByte(256));
  EXPECT_EQ(255, ClampToByte(100000));
  // Low16 drops the high bits where ClampToByte stops at the limit: 0x0001FFFE keeps 0xFFFE, which
  // is -2 as a signed word.
  EXPECT_EQ(-2, Low16(0x0001FFFE));
  EXPECT_EQ(0, Low16(65536));
}

TEST(PcboardRecords, SiblingPaths) {
  EXPECT_EQ("C:\\PCB\\PCBOARD.SYS", PcboardSysPathOf("C:\\PCB\\USERS.SYS"));
  EXPECT_EQ("PCBOARD.SYS", PcboardSysPathOf("USERS.SYS"));
  // A path shorter than the file name it would end in still gives the plain name.
  EXPECT_EQ("PCBOARD.SYS", PcboardSysPathOf("X"));
  EXPECT_EQ("C:\\PCB\\PCBOARD.DAT", SiblingPath("C:\\PCB\\PCBOARD.SYS", 3, "DAT"));
}

}  // namespace lintel
