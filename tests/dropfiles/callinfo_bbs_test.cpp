// SPDX-License-Identifier: MIT
#include "dropfiles/callinfo_bbs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dropfiles/text_rules.h"
#include "support/drop_file_lines.h"
#include "text_drop_fixture.h"

namespace lintel {

namespace {
// Reads CALLINFO.BBS into the shared Caller record, changes the session and writes the file back,
// then compares both the record and the file. Reading must come before writing, since the writer
// updates the lines of the file that was read. Caller outlives a single pass, so loops call
// ResetAllState before each case. Indexes are written as the line number minus 1 to match the
// file's own numbering.
const char kPath[] = "C:\\WC\\CALLINFO.BBS";

const std::vector<std::string> kCallinfo = JoeCallerCallinfo();
}  // namespace

using CallinfoBbsTest = TextDropTest;

TEST_F(CallinfoBbsTest, ReadsTheCallerAndWritesTheSessionBack) {
  // The file is read with either line end but comes back with CR LF in both rounds, as the
  // comparison below expects.
  for (const char* lineEnd : {"\r\n", "\n"}) {
    ResetAllState();
    PutLines(kPath, kCallinfo, lineEnd);
    ReadCallinfoBbs();
    EXPECT_EQ(DropFileKind::kCallinfoBbs, Caller.DropFileKind);
    EXPECT_EQ("9600", Caller.ConnectSpeed);
    EXPECT_EQ(0, Caller.LocalMode);
    EXPECT_EQ(50, Caller.SecurityLevel);
    EXPECT_EQ(45, Caller.TimeLeftAtStart);
    EXPECT_EQ(-1, Caller.ColourOn);
    EXPECT_EQ("10:15", Caller.LogonTimeText);
    // 10:15 is 10 * 60 + 15 = 615 minutes after midnight.
    EXPECT_EQ(615, Caller.LogonMinutes);
    EXPECT_EQ("12-20-93", Caller.LastCallDate);
    EXPECT_EQ(2, Caller.ComPort);
    EXPECT_EQ("38400", Caller.LockedSpeed);
    EXPECT_EQ(-1, Caller.ErrorCorrected);
    EXPECT_EQ(4, Caller.NodeNumber);
    EXPECT_EQ(-1, Caller.LocalDisplayOn);

    SetSessionMinutes(29, 23);
    Caller.SecurityLevel = 51;
    WriteCallinfoBbs();
    std::vector<std::string> expected = kCallinfo;
    expected[4 - 1] = "51";
    expected[5 - 1] = "29";
    expected[9 - 1] = "23";
    EXPECT_EQ(CrLfLines(expected), files_.Get(kPath));
  }
}

TEST_F(CallinfoBbsTest, SpeedCodesReadAndWrittenByOneTable) {
  struct Case {
    const char* line2;
    const char* line28;
    const char* speed;
    int16_t localMode;
    const char* written;
  };
  for (const Case& c : {Case{"0", "REMOTE", "2400", 0, "0"}, Case{"1", "REMOTE", "300", 0, "1"},
                        Case{"2", "REMOTE", "1200", 0, "2"}, Case{"4", "REMOTE", "19200", 0, "4"},
                        Case{"5", "REMOTE", "LOCAL", 1, "5"}, Case{"3", "local", "LOCAL", 1, "5"},
                        Case{"14400", "REMOTE", "14400", 0, "14400"}, Case{"9600", "REMOTE", "9600", 0, "3"},
                        Case{"6", "REMOTE", "6", 0, "6"}}) {
    SCOPED_TRACE(std::string(c.line2) + " " + c.line28);
    ResetAllState();
    std::vector<std::string> lines = kCallinfo;
    lines[2 - 1] = c.line2;
    lines[28 - 1] = c.line28;
    PutLines(kPath, lines);
    ReadCallinfoBbs();
    EXPECT_EQ(c.speed, Caller.ConnectSpeed);
    EXPECT_EQ(c.localMode, Caller.LocalMode);
    WriteCallinfoBbs();
    // "JOE CALLER" and its line end are 12 bytes and the second line end is 2, which makes 14 plus
    // the length of the code.
    EXPECT_EQ("JOE CALLER\r\n" + std::string(c.written) + "\r\n",
              files_.Get(kPath).substr(0, 14 + strlen(c.written)));
  }
}

TEST_F(CallinfoBbsTest, ThirtyLineFileGetsAllThirtySixLinesBack) {
  std::vector<std::string> lines(kCallinfo.begin(), kCallinfo.begin() + 30);
  // COM0 alone makes this a local session, although the line with the speed code still names a
  // speed; the writer then stores 5 there.
  lines[29 - 1] = "COM0";
  PutLines(kPath, lines);
  ReadCallinfoBbs();
  EXPECT_EQ(1, Caller.NodeNumber);
  EXPECT_EQ(1, Caller.LocalMode);
  EXPECT_EQ("LOCAL", Caller.ConnectSpeed);
  EXPECT_EQ(0, Caller.ErrorCorrected);
  SetSessionMinutes(45, 0);
  WriteCallinfoBbs();
  std::vector<std::string> expected = lines;
  expected[2 - 1] = "5";
  expected[9 - 1] = "0";
  for (const char* rest : {"", "", "", "", "1", ""}) expected.push_back(rest);
  EXPECT_EQ(CrLfLines(expected), files_.Get(kPath));
}

TEST_F(CallinfoBbsTest, ErrorCorrectionNodeAndLogonTime) {
  struct Case {
    const char* line33;
    const char* line35;
    int16_t errorCorrected;
    int16_t node;
  };
  for (const Case& c : {Case{"xxMNPxx", "0", -1, 1}, Case{"mnp", "-4", 0, 1},
                        Case{"MNP5", "70000", -1, 32767}, Case{"", "7", 0, 7}}) {
    SCOPED_TRACE(c.line33);
    ResetAllState();
    std::vector<std::string> lines = kCallinfo;
    lines[33 - 1] = c.line33;
    lines[35 - 1] = c.line35;
    lines[11 - 1] = "";
    PutLines(kPath, lines);
    ReadCallinfoBbs();
    EXPECT_EQ(c.errorCorrected, Caller.ErrorCorrected);
    EXPECT_EQ(c.node, Caller.NodeNumber);
    EXPECT_EQ("10:31", Caller.LogonTimeText);  // no logon time in the file: the clock's
  }
}

TEST_F(CallinfoBbsTest, MissingFileAndFailedWrite) {
  ExpectMissingFileFails(ReadCallinfoBbs, kPath, 20);
  PutLines(kPath, kCallinfo);
  // A successful read is needed first, so that the failing write has a session to store and an
  // existing file to leave alone.
  ReadCallinfoBbs();
  ExpectFailedWriteKeepsFile(WriteCallinfoBbs, 9917);
}

}  // namespace lintel
