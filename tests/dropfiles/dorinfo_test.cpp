// SPDX-License-Identifier: MIT
#include "dropfiles/dorinfo.h"

#include <gtest/gtest.h>

#include "text_drop_fixture.h"

namespace lintel {

namespace {
const char kPath[] = "C:\\BBS\\DORINFO3.DEF";

const std::vector<std::string> kDorinfo = {"  Harbor BBS  ",
                                           "Sam",
                                           "Sysop",
                                           "COM1",
                                           "2400 BAUD,N,8,1",
                                           "0",
                                           "JOE",
                                           "CALLER",
                                           "Springfield, il",
                                           "1",
                                           "10",
                                           "25",
                                           "  -1"};
}  // namespace

using DorinfoTest = TextDropTest;

TEST_F(DorinfoTest, ReadsTheCallerAndWritesNumbersWithTheirLeadingBlank) {
  for (const char* lineEnd : {"\r\n", "\n"}) {
    ResetAllState();
    PutLines(kPath, kDorinfo, lineEnd);
    ReadDorinfo();
    EXPECT_EQ(DropFileKind::kDorinfo, Caller.DropFileKind);
    EXPECT_EQ("Harbor BBS", Caller.DropBbsName);
    EXPECT_EQ(1, Caller.ComPort);
    EXPECT_EQ(0, Caller.LocalMode);
    EXPECT_EQ("2400", Caller.ConnectSpeed);
    EXPECT_EQ("2400", Caller.LockedSpeed);
    EXPECT_EQ("JOE CALLER", Caller.UserFullName);
    EXPECT_EQ(-1, Caller.ColourOn);
    EXPECT_EQ(10, Caller.SecurityLevel);
    EXPECT_EQ(25, Caller.TimeLeftAtStart);
    EXPECT_EQ(3, Caller.NodeNumber);
    EXPECT_EQ(-1, Caller.LocalDisplayOn);
    EXPECT_EQ("10:31", Caller.LogonTimeText);
    EXPECT_EQ(1, Caller.TimesOn);
    // Nothing in the file gives the logon time, the number of calls or the last call date; these
    // three checks cover the values the reader puts in their place.
    EXPECT_EQ("01-01-80", Caller.LastCallDate);

    SetSessionMinutes(20, 6);
    Caller.SecurityLevel = 11;
    WriteDorinfo();
    EXPECT_EQ(CrLfLines({"Harbor BBS", "Sam", "Sysop", "COM1", "2400 BAUD,N,8,1", "0", "JOE", "CALLER",
                         "Springfield, il", "1", " 11", " 20", "-1"}),
              files_.Get(kPath));
  }
}

TEST_F(DorinfoTest, NodeDigitOfTheFileName) {
  struct Case {
    const char* path;
    int16_t node;
  };
  // The character just before ".DEF" is the node if it is a digit. A letter there, as in
  // DORINFOA.DEF or the final O of DORINFO.DEF, gives node 1. Digits in the directory names play
  // no part.
  for (const Case& c :
       {Case{"C:\\BBS\\DORINFO3.DEF", 3}, Case{"DORINFO1.DEF", 1}, Case{"C:\\BBS\\DORINFOA.DEF", 1},
        Case{"C:\\BBS\\DORINFO.DEF", 1}, Case{"DORINFO.DEF", 1}, Case{"/BBS/NODE9/DORINFO9.DEF", 9}}) {
    SCOPED_TRACE(c.path);
    ResetAllState();
    PutLines(c.path, kDorinfo);
    ReadDorinfo();
    EXPECT_EQ(c.node, Caller.NodeNumber);
  }
}

TEST_F(DorinfoTest, ComPortAndSpeedLine) {
  struct Case {
    const char* comLine;
    const char* speedLine;
    const char* speed;
    int16_t localMode;
    const char* writtenComLine;
  };
  for (const Case& c :
       {Case{"COM2", "9600", "", 0, "COM2"},  // no blank: no speed
        Case{"COM0", "2400 BAUD,N,8,1", "LOCAL", 1, "COM0"},
        Case{"LOCAL", "0 BAUD,N,8,1", "LOCAL", 1, "COM0"}, Case{"COM16", "2400 BAUD", "LOCAL", 1, "COM0"}}) {
    SCOPED_TRACE(c.comLine);
    ResetAllState();
    std::vector<std::string> lines = kDorinfo;
    lines[4 - 1] = c.comLine;
    lines[5 - 1] = c.speedLine;
    PutLines(kPath, lines);
    ReadDorinfo();
    EXPECT_EQ(c.speed, Caller.ConnectSpeed);
    EXPECT_EQ(c.localMode, Caller.LocalMode);
    WriteDorinfo();
    EXPECT_NE(std::string::npos, files_.Get(kPath).find("\r\nSysop\r\n" + std::string(c.writtenComLine) +
                                                        "\r\n" + c.speedLine + "\r\n"));
  }
}

TEST_F(DorinfoTest, ShortFileGraphicsAndNegativeNumbers) {
  PutLines(kPath,
           {"Harbor BBS", "Sam", "Sysop", "COM1", "2400 BAUD", "0", "JOE", "CALLER", "Town", "0", "-3"});
  ReadDorinfo();
  EXPECT_EQ(0, Caller.ColourOn);
  EXPECT_EQ(-3, Caller.SecurityLevel);
  EXPECT_EQ(0, Caller.TimeLeftAtStart);
  Caller.TimeLeftMinutes = 0;
  WriteDorinfo();
  // Twelve lines: an empty line 13 is not written.
  EXPECT_EQ(CrLfLines({"Harbor BBS", "Sam", "Sysop", "COM1", "2400 BAUD", "0", "JOE", "CALLER", "Town", "0",
                       "-3", " 0"}),
            files_.Get(kPath));
}

TEST_F(DorinfoTest, MissingFileAndFailedWrite) {
  ExpectMissingFileFails(ReadDorinfo, kPath, 40);
  PutLines(kPath, kDorinfo);
  ReadDorinfo();
  ExpectFailedWriteKeepsFile(WriteDorinfo, 9920);
}

}  // namespace lintel
