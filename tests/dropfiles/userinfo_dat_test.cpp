// SPDX-License-Identifier: MIT
#include "dropfiles/userinfo_dat.h"

#include <gtest/gtest.h>

#include "dropfiles/door_sys.h"
#include "support/drop_file_lines.h"
#include "text_drop_fixture.h"

namespace lintel {

namespace {
// Both files lie in one directory, as ReadBoth needs them.
const char kDoorSys[] = "C:\\BBS\\DOOR.SYS";
const char kUserinfo[] = "C:\\BBS\\USERINFO.DAT";

const std::vector<std::string> kDoorSysLines = UserinfoNodeDoorSys();

const std::vector<std::string> kUserinfoLines = JaneCallerUserinfo();

// The framework's way: DOOR.SYS of the same directory first, then USERINFO.DAT.
void ReadBoth() {
  // Both readers take their path from this one field, so it must be set before each call.
  // USERINFO.DAT goes second so that its values replace those of DOOR.SYS, and its path and kind
  // stay behind for the writer.
  Caller.DropFilePath = kDoorSys;
  ReadDoorSys();
  Caller.DropFilePath = kUserinfo;
  ReadUserinfoDat();
}
}  // namespace

using UserinfoDatTest = TextDropTest;

TEST_F(UserinfoDatTest, ReplacesTheDoorSysFieldsAndWritesOnlyItself) {
  PutLines(kDoorSys, kDoorSysLines, "\n");
  PutLines(kUserinfo, kUserinfoLines, "\n");
  ReadBoth();
  EXPECT_EQ(DropFileKind::kUserinfoDat, Caller.DropFileKind);
  EXPECT_EQ("Jane Caller", Caller.UserFullName);
  EXPECT_EQ("14400", Caller.ConnectSpeed);
  // Stored as 1 here, while the TRIBBS.SYS reader stores -1 for yes.
  EXPECT_EQ(1, Caller.ErrorCorrected);
  EXPECT_EQ("10:20", Caller.LogonTimeText);
  // Worked out from the file's own time, 10 * 60 + 20, and not from the clock.
  EXPECT_EQ(620, Caller.LogonMinutes);
  EXPECT_EQ(50, Caller.TimeLeftAtStart);
  // Too large for 16 bits, so the field has to be wider.
  EXPECT_EQ(100000, Caller.UserinfoLine17);
  EXPECT_EQ("last line", Caller.UserinfoLine19);
  // Fields only DOOR.SYS carries stay as read there.
  EXPECT_EQ(20, Caller.SecurityLevel);
  EXPECT_EQ("Town", Caller.CityState);
  EXPECT_EQ(1, Caller.ComPort);

  const std::string doorSysBefore = files_.Get(kDoorSys);
  SetSessionMinutes(38, 21);
  // USERINFO.DAT has no line for the security level, so this change must show up in neither file.
  Caller.SecurityLevel = 25;
  WriteUserinfoDat();
  std::vector<std::string> expected = kUserinfoLines;
  expected[8 - 1] = "38";
  expected[19 - 1] = "last line";
  EXPECT_EQ(CrLfLines(expected), files_.Get(kUserinfo));
  EXPECT_EQ(doorSysBefore, files_.Get(kDoorSys));
}

// Five lines are read but 19 are written: absent numbers become "0" and absent texts stay empty.
// The 09:00 taken from DOOR.SYS remains in Caller and is not written into this file.
TEST_F(UserinfoDatTest, ShortFileKeepsTheDoorSysLogonTime) {
  PutLines(kDoorSys, kDoorSysLines);
  PutLines(kUserinfo, {"Jane Caller", "LOCAL", "", "", "y"});
  ReadBoth();
  EXPECT_EQ(0, Caller.ErrorCorrected);  // "y" is not "Y"
  EXPECT_EQ("09:00", Caller.LogonTimeText);
  EXPECT_EQ(540, Caller.LogonMinutes);
  EXPECT_EQ(0, Caller.TimeLeftAtStart);
  Caller.TimeLeftMinutes = 0;
  WriteUserinfoDat();
  EXPECT_EQ(CrLfLines({"Jane Caller", "LOCAL", "", "", "N", "", "", "0", "", "0", "0", "", "0", "", "", "",
                       "0", "0", ""}),
            files_.Get(kUserinfo));
}

TEST_F(UserinfoDatTest, MissingFilesAndFailedWrite) {
  // Without the DOOR.SYS beside it the DOOR.SYS number is reported.
  PutLines(kUserinfo, kUserinfoLines);
  ExpectMissingFileFails(ReadDoorSys, kDoorSys, 30);
  ResetAllState();
  PutLines(kDoorSys, kDoorSysLines);
  // Names another directory because the file at kUserinfo exists by now.
  ExpectMissingFileFails(ReadUserinfoDat, "C:\\BBS\\NONE\\USERINFO.DAT", 75);

  ResetAllState();
  // DOOR.SYS is still in place from the step above, since the reset clears program state and not
  // the fake files. ReadBoth needs both and leaves the path at USERINFO.DAT, the file whose write
  // is then made to fail.
  PutLines(kUserinfo, kUserinfoLines);
  ReadBoth();
  ExpectFailedWriteKeepsFile(WriteUserinfoDat, 9923);
}

}  // namespace lintel
