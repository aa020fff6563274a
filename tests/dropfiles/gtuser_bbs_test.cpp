// SPDX-License-Identifier: MIT
#include "dropfiles/gtuser_bbs.h"

#include <gtest/gtest.h>

#include "text_drop_fixture.h"

namespace lintel {

namespace {
const char kPath[] = "C:\\GT\\GTUSER.BBS";
}  // namespace

using GtuserBbsTest = TextDropTest;

TEST_F(GtuserBbsTest, ReadsTheFieldsOfTheFirstLine) {
  // Blanks around the line do not shift the fields, and the second line is ignored.
  files_.Put(kPath, "  A JOHN DOE 555-1212 2400 ANSI 12-20-93 60 45 10:21  \nsecond line\n");
  Caller.DropFilePath = kPath;
  const std::string before = files_.Get(kPath);
  ReadGtuserBbs();
  EXPECT_EQ(DropFileKind::kGtuserBbs, Caller.DropFileKind);
  EXPECT_EQ(52, Caller.SecurityLevel);
  EXPECT_EQ("JOHN", Caller.UserFirstName);
  EXPECT_EQ("DOE", Caller.UserLastName);
  EXPECT_EQ("JOHN DOE", Caller.UserFullName);
  EXPECT_EQ("2400", Caller.ConnectSpeed);
  EXPECT_EQ("", Caller.LockedSpeed);
  EXPECT_EQ(-1, Caller.ColourOn);
  EXPECT_EQ("12-20-93", Caller.LastCallDate);
  EXPECT_EQ("10:21", Caller.LogonTimeText);
  EXPECT_EQ(621, Caller.LogonMinutes);
  EXPECT_EQ(35, Caller.TimeLeftAtStart);  // the smaller limit, 45, less 10 minutes on
  EXPECT_EQ(-1, Caller.LocalDisplayOn);
  EXPECT_EQ(before, files_.Get(kPath));  // never written back
}

TEST_F(GtuserBbsTest, PrivilegeLetters) {
  struct Case {
    const char* letter;
    int32_t level;
  };
  // The level falls by one for each step through 0 to 9, A to Z and a to z, starting from 62. "A"
  // is the eleventh character, ten steps on, so it gives 52, and "z" ends at 1. Other bytes, such
  // as "#" or one above 127, give 63.
  for (const Case& c : {Case{"0", 62}, Case{"9", 53}, Case{"A", 52}, Case{"Z", 27}, Case{"a", 26},
                        Case{"z", 1}, Case{"#", 63}, Case{"\xE9", 63}}) {
    SCOPED_TRACE(c.letter);
    ResetAllState();
    files_.Put(kPath, std::string(c.letter) + " JOHN DOE 555 2400 ANSI 12-20-93 60 45 10:21");
    Caller.DropFilePath = kPath;
    ReadGtuserBbs();
    EXPECT_EQ(c.level, Caller.SecurityLevel);
  }
}

TEST_F(GtuserBbsTest, SpeedFieldNamesAndPaddedDate) {
  struct Case {
    const char* line;
    const char* first;
    const char* full;
    const char* speed;
    const char* locked;
    int16_t localMode;
    const char* date;
    int16_t colour;
  };
  // With a comma in the speed field, the part before it is the locked speed and the part after it
  // the connect speed, where LOCAL also sets local mode. A last name of ";" ends up as a blank,
  // which leaves "JOHN" with two blanks after it. Only upper-case "ANSI" turns colour on. The date
  // padded with a second blank must not shift the limits and logon time after it, which the
  // unchanged 35 minutes prove.
  for (const Case& c : {Case{"A JOHN ; 555 19200,2400 ANSI 12-20-93 60 45 10:21", "JOHN", "JOHN  ", "2400",
                             "19200", 0, "12-20-93", -1},
                        Case{"A JOHN DOE 555 LOCAL ansi  1-20-93 60 45 10:21", "JOHN", "JOHN DOE", "LOCAL",
                             "", 1, "1-20-93", 0},
                        Case{"A JOHN DOE 555 38400,LOCAL NONE 12-20-93 60 45 10:21", "JOHN", "JOHN DOE",
                             "LOCAL", "38400", 1, "12-20-93", 0}}) {
    SCOPED_TRACE(c.line);
    ResetAllState();
    files_.Put(kPath, c.line);
    Caller.DropFilePath = kPath;
    ReadGtuserBbs();
    EXPECT_EQ(c.first, Caller.UserFirstName);
    EXPECT_EQ(c.full, Caller.UserFullName);
    EXPECT_EQ(c.speed, Caller.ConnectSpeed);
    EXPECT_EQ(c.locked, Caller.LockedSpeed);
    EXPECT_EQ(c.localMode, Caller.LocalMode);
    EXPECT_EQ(c.date, Caller.LastCallDate);
    EXPECT_EQ(c.colour, Caller.ColourOn);
    EXPECT_EQ(35, Caller.TimeLeftAtStart);
  }
}

TEST_F(GtuserBbsTest, LogonBeforeMidnight) {
  // At 00:05 a logon at 23:50 lies ahead of the clock, so the difference has to wrap round
  // midnight: 10 minutes before it and 5 after. That leaves 45 of the smaller limit, 60.
  clock_.Set({1993, 12, 22, 0, 5, 0, 0});
  files_.Put(kPath, "A JOHN DOE 555 2400 ANSI 12-20-93 60 90 23:50");
  Caller.DropFilePath = kPath;
  ReadGtuserBbs();
  EXPECT_EQ(45, Caller.TimeLeftAtStart);  // 15 minutes on since 23:50
}

TEST_F(GtuserBbsTest, LinesWithFewerThanNineBlanks) {
  struct Case {
    const char* line;
    const char* last;
    const char* date;
    int16_t timeLeft;
  };
  // Missing fields are empty; without the closing logon time the minutes count from now;
  // a missing second limit does not cut the time to 0.
  for (const Case& c :
       {Case{"A JOHN DOE 555 2400 ANSI 12-20-93 60 45", "DOE", "12-20-93", 45},
        Case{"A JOHN DOE 555 2400 ANSI 12-20-93 60", "DOE", "12-20-93", 60}, Case{"A JOHN DOE", "DOE", "", 0},
        Case{"A JOHN", "", "", 0}, Case{"A", "", "", 0}, Case{"", "", "", 0}}) {
    SCOPED_TRACE(c.line);
    ResetAllState();
    files_.Put(kPath, c.line);
    Caller.DropFilePath = kPath;
    ReadGtuserBbs();
    EXPECT_EQ(c.last, Caller.UserLastName);
    EXPECT_EQ(c.date, Caller.LastCallDate);
    EXPECT_EQ(c.timeLeft, Caller.TimeLeftAtStart);
    EXPECT_EQ("10:31", Caller.LogonTimeText);
  }
}

TEST_F(GtuserBbsTest, HugeLineAndMissingFile) {
  // The first name alone is longer than the reader's bound. The "A" and its blank use two bytes of
  // it, so the name keeps kMaxLineLength - 2 characters and the later fields read as missing.
  files_.Put(kPath, "A " + std::string(100 * 1024, 'X') + " DOE 555 2400 ANSI 12-20-93 " +
                        std::string(100 * 1024, '9') + " 45 10:21");
  Caller.DropFilePath = kPath;
  ReadGtuserBbs();
  // The reader keeps the first kMaxLineLength bytes of a line: the fields past them are gone.
  EXPECT_EQ(TextInput::kMaxLineLength - 2, Caller.UserFirstName.size());
  EXPECT_EQ("", Caller.UserLastName);
  EXPECT_EQ(0, Caller.TimeLeftAtStart);
  ResetAllState();
  // Another directory is used because kPath already holds a file in this test.
  ExpectMissingFileFails(ReadGtuserBbs, "C:\\GT\\NODE2\\GTUSER.BBS", 45);
}

}  // namespace lintel
