// SPDX-License-Identifier: MIT
#include "dropfiles/tribbs_sys.h"

#include <gtest/gtest.h>

#include "text_drop_fixture.h"

namespace lintel {

namespace {
// The failure test asks for node2 instead, because a file has already been put at this path by
// then.
const char kPath[] = "/tribbs/node1/tribbs.sys";

// Gives the 18 basic lines, line n at index n - 1. The blanks around some values are deliberate:
// they show which lines are trimmed and which are kept as they stand.
std::vector<std::string> Tribbs() {
  return {
      "57",       "Joe Caller", "SECRET", "50",   " N ", "Y",      "45", "217-555-1212", "Springfield, il ",
      "05/12/70", "2",          "1",      "2400", "0",   " kept ", "Y",  "Harbor BBS",   " Sam Sysop "};
}
}  // namespace

using TribbsSysTest = TextDropTest;

TEST_F(TribbsSysTest, ReadsLinesAsTheyStandAndWritesThemBack) {
  // A real file carries the caller's alias in line 19; it goes back as read.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {" Joe the Caller "}})
    for (const char* lineEnd : {"\r\n", "\n"}) {
      SCOPED_TRACE(std::string(lineEnd[0] == '\r' ? "CR LF" : "LF") + (extra.empty() ? "" : ", 19 lines"));
      ResetAllState();
      Caller.SysopName = "Config Sysop";
      std::vector<std::string> lines = Tribbs();
      lines.insert(lines.end(), extra.begin(), extra.end());
      PutLines(kPath, lines, lineEnd);
      ReadTribbsSys();
      EXPECT_EQ(DropFileKind::kTribbsSys, Caller.DropFileKind);
      EXPECT_EQ(57, Caller.UserRecordNumber);
      EXPECT_EQ("Joe Caller", Caller.UserFullName);
      EXPECT_EQ("Joe", Caller.UserFirstName);
      EXPECT_EQ("N", Caller.ExpertMode);
      EXPECT_EQ(-1, Caller.AnsiOn);
      EXPECT_EQ(0, Caller.ColourOn);
      EXPECT_EQ(45, Caller.TimeLeftAtStart);
      EXPECT_EQ("Springfield, il ", Caller.CityState);
      EXPECT_EQ(2, Caller.NodeNumber);
      EXPECT_EQ(1, Caller.ComPort);
      EXPECT_EQ("2400", Caller.ConnectSpeed);
      EXPECT_EQ("2400", Caller.LockedSpeed);
      EXPECT_EQ(-1, Caller.ErrorCorrected);
      EXPECT_EQ("Sam Sysop", Caller.SysopName);
      // No line of the file holds a logon time, so it comes from the fixture's clock, set to
      // 10:31:05.
      EXPECT_EQ("10:31", Caller.LogonTimeText);
      EXPECT_EQ(1, Caller.TimesOn);
      // A fixed date, found neither in the file nor on the clock, which stands at 21 December
      // 1993.
      EXPECT_EQ("01-01-80", Caller.LastCallDate);

      SetSessionMinutes(30, 15);
      Caller.SecurityLevel = 51;
      WriteTribbsSys();
      std::vector<std::string> expected = Tribbs();
      expected[4 - 1] = "51";
      expected[5 - 1] = "N";
      expected[7 - 1] = "30";
      expected[14 - 1] = "2400";  // "0" meant the connect speed
      expected[18 - 1] = "Sam Sysop";
      expected.insert(expected.end(), extra.begin(), extra.end());
      EXPECT_EQ(CrLfLines(expected), files_.Get(kPath));
    }
}

TEST_F(TribbsSysTest, LocalSpeedsAndFlags) {
  std::vector<std::string> lines = Tribbs();
  // Not an exact "Y", so ANSI is off and the line is written back as "N".
  lines[6 - 1] = " y";
  lines[13 - 1] = "0";
  lines[16 - 1] = "N";
  // A name without a blank yields no first name: the field stays empty and does not repeat the
  // full name.
  lines[2 - 1] = "Joe";
  PutLines(kPath, lines);
  ReadTribbsSys();
  EXPECT_EQ("LOCAL", Caller.ConnectSpeed);
  EXPECT_EQ("LOCAL", Caller.LockedSpeed);
  EXPECT_EQ(0, Caller.AnsiOn);
  EXPECT_EQ(0, Caller.ErrorCorrected);
  EXPECT_EQ("", Caller.UserFirstName);
  Caller.TimeLeftMinutes = 45;
  WriteTribbsSys();
  std::vector<std::string> expected = lines;
  expected[5 - 1] = "N";
  expected[6 - 1] = "N";
  expected[18 - 1] = "Sam Sysop";
  EXPECT_EQ(CrLfLines(expected), files_.Get(kPath));
}

TEST_F(TribbsSysTest, ShortFileMissingFileAndFailedWrite) {
  PutLines(kPath, {"57", "Joe Caller"});
  ReadTribbsSys();
  EXPECT_EQ(0, Caller.TimeLeftAtStart);
  // A missing speed line stays empty. Only "0" is turned into LOCAL here.
  EXPECT_EQ("", Caller.ConnectSpeed);
  ExpectFailedWriteKeepsFile(WriteTribbsSys, 9950);
  ResetAllState();
  ExpectMissingFileFails(ReadTribbsSys, "/tribbs/node2/tribbs.sys", 73);
}

}  // namespace lintel
