// SPDX-License-Identifier: MIT
#include "dropfiles/sfdoors_dat.h"

#include <gtest/gtest.h>

#include "text_drop_fixture.h"

namespace lintel {

namespace {
// The readers and writers take no path argument. PutLines stores this one in Caller.DropFilePath,
// and the write test looks the result up under it again.
const char kPath[] = "C:\\SF\\SFDOORS.DAT";

// Gives 33 lines, the file's line n standing at index n - 1, which is why the tests write indexes
// as 7 - 1. The "kept" entries are marker texts that must come back unchanged from a read and a
// write. A fresh vector is returned on each call, so a test can edit its copy.
std::vector<std::string> Sfdoors() {
  return {"57",     "JOE CALLER", "SECRET", "JOE",    "2400",  "2",      "45",           "1234",
          "kept9",  "true",       "50",     "3",      "4",     "60",     "34500",        "-7",
          "kept17", "kept18",     "kept19", "kept20", "FALSE", "kept22", "kept23",       "3",
          "99",     "2",          "1000",   "100",    "300",   "400",    "217-555-1212", "Springfield",
          "last"};
}
}  // namespace

using SfdoorsDatTest = TextDropTest;

// Lines 34 to 39 as newer versions of the BBS write them; they go back as read.
const std::vector<std::string> kLinesPast33 = {"FALSE", " 0 ", "", "C:\\SF\\DL", "ANSI", "1"};

// The fields are checked after reading, then two are changed and the whole written file is
// compared, so a line the writer drops, moves or reformats fails the test.
TEST_F(SfdoorsDatTest, ReadsTheCallerAndWritesTheSessionBack) {
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, kLinesPast33})
    for (const char* lineEnd : {"\r\n", "\n"}) {
      SCOPED_TRACE(std::string(lineEnd[0] == '\r' ? "CR LF" : "LF") + (extra.empty() ? "" : ", 39 lines"));
      // Clears what the previous round left in Caller, so its values cannot satisfy this round's
      // checks. The fake platform is installed once in SetUp and has to survive this reset.
      ResetAllState();
      std::vector<std::string> lines = Sfdoors();
      lines.insert(lines.end(), extra.begin(), extra.end());
      PutLines(kPath, lines, lineEnd);
      ReadSfdoorsDat();
      EXPECT_EQ(DropFileKind::kSfdoorsDat, Caller.DropFileKind);
      EXPECT_EQ("2400", Caller.ConnectSpeed);
      EXPECT_EQ(2, Caller.ComPort);
      EXPECT_EQ(45, Caller.TimeLeftAtStart);
      EXPECT_EQ(-1, Caller.AnsiOn);
      EXPECT_EQ(-1, Caller.ColourOn);
      EXPECT_EQ(0, Caller.ErrorCorrected);
      EXPECT_EQ(50, Caller.SecurityLevel);
      EXPECT_EQ("9:35", Caller.LogonTimeText);
      EXPECT_EQ(631, Caller.LogonMinutes);  // the door's start, so minutes used count from it
      EXPECT_EQ("12-21-93", Caller.LastCallDate);
      EXPECT_EQ(1, Caller.TimesOn);
      EXPECT_EQ(3, Caller.NodeNumber);
      EXPECT_EQ(-1, Caller.LocalDisplayOn);

      SetSessionMinutes(30, 15);
      Caller.SecurityLevel = 51;
      WriteSfdoorsDat();
      std::vector<std::string> expected = Sfdoors();
      expected[7 - 1] = "30";
      expected[11 - 1] = "51";
      expected.insert(expected.end(), extra.begin(), extra.end());
      // The output has CR LF line ends even in the rounds where the input had bare LF.
      EXPECT_EQ(CrLfLines(expected), files_.Get(kPath));
    }
}

TEST_F(SfdoorsDatTest, WordsSpeedAndLogonSeconds) {
  struct Case {
    const char* line5;
    const char* line10;
    const char* line15;
    const char* line21;
    const char* speed;
    int16_t ansi;
    const char* logon;
    const char* written5;
    const char* written21;
  };
  // The seconds are cut to whole minutes, not rounded: 3599 gives 0:59 and 86399 gives 23:59.
  // Minutes are not padded either, hence "0:0".
  for (const Case& c : {Case{"0", "TRUE", "0", "true", "LOCAL", -1, "0:0", "0", "TRUE"},
                        Case{"", "yes", "3599", "True", "LOCAL", 0, "0:59", "0", "TRUE"},
                        Case{"14400", "FALSE", "86399", "no", "14400", 0, "23:59", "14400", "FALSE"}}) {
    SCOPED_TRACE(c.line10);
    ResetAllState();
    std::vector<std::string> lines = Sfdoors();
    lines[5 - 1] = c.line5;
    lines[10 - 1] = c.line10;
    lines[15 - 1] = c.line15;
    lines[21 - 1] = c.line21;
    PutLines(kPath, lines);
    ReadSfdoorsDat();
    EXPECT_EQ(c.speed, Caller.ConnectSpeed);
    EXPECT_EQ(c.ansi, Caller.AnsiOn);
    EXPECT_EQ(c.ansi, Caller.ColourOn);
    EXPECT_EQ(c.logon, Caller.LogonTimeText);
    WriteSfdoorsDat();
    std::vector<std::string> expected = lines;
    expected[5 - 1] = c.written5;
    expected[7 - 1] = "0";  // minutes left as last recomputed (none here)
    expected[21 - 1] = c.written21;
    EXPECT_EQ(CrLfLines(expected), files_.Get(kPath));
  }
}

TEST_F(SfdoorsDatTest, ShortFileAndHugeNumbers) {
  std::vector<std::string> lines = Sfdoors();
  lines.resize(32);
  // Far beyond 32 bits, so the value stops at 2147483647. The line is written from that number and
  // not from its text, which is why the long text does not come back.
  lines[16 - 1] = std::string(100 * 1024, '9');
  // The number ends at the "e", so this is 1 minute and not a huge value.
  lines[7 - 1] = "1e999";
  PutLines(kPath, lines);
  ReadSfdoorsDat();
  EXPECT_EQ(1, Caller.TimeLeftAtStart);
  EXPECT_EQ(2147483647, Caller.SfLine16);
  Caller.TimeLeftMinutes = 1;
  WriteSfdoorsDat();
  std::vector<std::string> expected = lines;
  expected[7 - 1] = "1";
  expected[16 - 1] = "2147483647";
  EXPECT_EQ(CrLfLines(expected), files_.Get(kPath));  // 32 lines: no empty line 33
}

TEST_F(SfdoorsDatTest, MissingFileAndFailedWrite) {
  // Has to come before PutLines, while the fake file system still has no file at kPath.
  ExpectMissingFileFails(ReadSfdoorsDat, kPath, 120);
  ResetAllState();
  PutLines(kPath, Sfdoors());
  ReadSfdoorsDat();
  ExpectFailedWriteKeepsFile(WriteSfdoorsDat, 9922);
}

}  // namespace lintel
