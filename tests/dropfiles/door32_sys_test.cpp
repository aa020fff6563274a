// SPDX-License-Identifier: MIT
#include "dropfiles/door32_sys.h"

#include <gtest/gtest.h>

#include "text_drop_fixture.h"

namespace lintel {

namespace {
const char kPath[] = "/BBS/NODE3/DOOR32.SYS";

// DOOR32.SYS as four BBS packages write it: comm type, handle, speed, software, user
// record, real name, alias, level, minutes left, emulation, node.
struct PackageCase {
  const char* package;
  std::vector<std::string> lines;
  const char* lineEnd;
  int16_t commType;
  // The handle is signed: the stdio sample passes -1 and still counts as a remote session, because
  // the communication type alone decides that.
  int32_t handle;
  const char* speed;
  int16_t record;
  const char* realName;
  const char* alias;
  int32_t level;
  int16_t minutes;
  int16_t node;
};

const PackageCase kPackages[] = {
    {"Synchronet",
     {"2", "9", "38400", "Synchronet 3.19c", "15", "Ada Lovelace", "Countess", "50", "45", "1", "3"},
     "\n",
     2,
     9,
     "38400",
     15,
     "Ada Lovelace",
     "Countess",
     50,
     45,
     3},
    {"ENiGMA on stdio",
     {"2", "-1", "115200", "ENiGMA-BBS_0.0.14-beta", "3", "Ada Lovelace", "lovelace", "10", "120", "1", "2"},
     "\r\n",
     2,
     -1,
     "115200",
     3,
     "Ada Lovelace",
     "lovelace",
     10,
     120,
     2},
    {"Mystic",
     {"2", "4", "38400", "Mystic 1.12 A48", "2", "Ada Lovelace", "Ada", "20", "60", "1", "1"},
     "\r\n",
     2,
     4,
     "38400",
     2,
     "Ada Lovelace",
     "Ada",
     20,
     60,
     1},
    {"WWIV",
     {"2", "6", "115200", "WWIV 5.7", "1", "ADA LOVELACE", "ADA", "255", "300", "1", "4"},
     "\n",
     2,
     6,
     "115200",
     1,
     "ADA LOVELACE",
     "ADA",
     255,
     300,
     4},
};
}  // namespace

using Door32SysTest = TextDropTest;

TEST_F(Door32SysTest, ReadsWhatEachPackageWritesAndWritesBackLevelAndMinutes) {
  for (const PackageCase& c : kPackages) {
    SCOPED_TRACE(c.package);
    ResetAllState();
    PutLines(kPath, c.lines, c.lineEnd);
    ReadDoor32Sys();
    EXPECT_EQ(DropFileKind::kDoor32Sys, Caller.DropFileKind);
    EXPECT_EQ(c.commType, Caller.CommType);
    EXPECT_EQ(c.handle, Caller.CommHandle);
    EXPECT_EQ(c.speed, Caller.ConnectSpeed);
    EXPECT_EQ(c.speed, Caller.LockedSpeed);
    EXPECT_EQ(0, Caller.LocalMode);
    EXPECT_EQ(c.record, Caller.UserRecordNumber);
    EXPECT_EQ(c.realName, Caller.UserFullName);
    EXPECT_EQ(c.alias, Caller.AliasName);
    EXPECT_EQ(c.level, Caller.SecurityLevel);
    EXPECT_EQ(c.minutes, Caller.TimeLeftAtStart);
    EXPECT_EQ(-1, Caller.AnsiOn);
    EXPECT_EQ(-1, Caller.ColourOn);
    EXPECT_EQ(c.node, Caller.NodeNumber);
    EXPECT_EQ(-1, Caller.LocalDisplayOn);
    // The format has no line for the logon time, so the reader takes the clock's.
    EXPECT_EQ("10:31", Caller.LogonTimeText);
    EXPECT_EQ(1, Caller.TimesOn);

    SetSessionMinutes(7, 12);
    Caller.SecurityLevel = c.level + 1;
    WriteDoor32Sys();
    std::vector<std::string> expected = c.lines;
    expected[8 - 1] = std::to_string(c.level + 1);
    expected[9 - 1] = "7";
    EXPECT_EQ(CrLfLines(expected), files_.Get(kPath));
  }
}

TEST_F(Door32SysTest, CommTypeAndEmulation) {
  struct Case {
    const char* commType;
    const char* emulation;
    int16_t localMode;
    const char* speed;
    int16_t ansi;
  };
  for (const Case& c :
       {Case{"0", "1", 1, "LOCAL", -1}, Case{"1", "0", 0, "19200", 0}, Case{"2", "2", 0, "19200", -1},
        Case{"2", "3", 0, "19200", -1}, Case{"2", "4", 0, "19200", -1}, Case{"2", "", 0, "19200", 0},
        Case{"", "1", 1, "LOCAL", -1}}) {
    SCOPED_TRACE(std::string(c.commType) + " / " + c.emulation);
    ResetAllState();
    PutLines(kPath, {c.commType, "5", "19200", "BBS 1.0", "1", "Ada", "Ada", "10", "30", c.emulation, "1"});
    ReadDoor32Sys();
    EXPECT_EQ(c.localMode, Caller.LocalMode);
    EXPECT_EQ(c.speed, Caller.ConnectSpeed);
    EXPECT_EQ(c.ansi, Caller.AnsiOn);
    EXPECT_EQ(c.ansi, Caller.ColourOn);
  }
}

TEST_F(Door32SysTest, BlanksAndAShortFile) {
  PutLines(kPath, {" 2 ", " 7", "38400", "  Some BBS  ", "1", " Ada Lovelace ", "Ada", "10", "30"});
  ReadDoor32Sys();
  EXPECT_EQ(7, Caller.CommHandle);
  EXPECT_EQ("Ada Lovelace", Caller.UserFullName);
  EXPECT_EQ(0, Caller.AnsiOn);
  // With nine lines in the file, the node line is missing and the node stays 0; it is not raised
  // to 1 as the CALLINFO.BBS reader does.
  EXPECT_EQ(0, Caller.NodeNumber);
  SetSessionMinutes(0, 30);
  WriteDoor32Sys();
  // The two missing lines are added as empty ones to make eleven, and the known lines go back
  // without their outer blanks.
  EXPECT_EQ(CrLfLines({"2", "7", "38400", "Some BBS", "1", "Ada Lovelace", "Ada", "10", "0", "", ""}),
            files_.Get(kPath));
}

TEST_F(Door32SysTest, KeepsTheByteOrderMarkAndLinesPastEleven) {
  files_.Put(kPath,
             "\xEF\xBB\xBF"
             "2\n5\n38400\nBBS\n1\nAda\nAda\n10\n30\n1\n1\n extra one \nextra two\n");
  // files_.Put only stores the bytes, so the path that the reader opens is set here by hand.
  Caller.DropFilePath = kPath;
  ReadDoor32Sys();
  EXPECT_EQ(2, Caller.CommType);
  SetSessionMinutes(25, 5);
  WriteDoor32Sys();
  EXPECT_EQ("\xEF\xBB\xBF" + CrLfLines({"2", "5", "38400", "BBS", "1", "Ada", "Ada", "10", "25", "1", "1",
                                        " extra one ", "extra two"}),
            files_.Get(kPath));
}

TEST_F(Door32SysTest, MissingFileAndFailedWrite) {
  ExpectMissingFileFails(ReadDoor32Sys, kPath, 140);
  PutLines(kPath, kPackages[0].lines);
  ReadDoor32Sys();
  ExpectFailedWriteKeepsFile(WriteDoor32Sys, 9925);
}

}  // namespace lintel
