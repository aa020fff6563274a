// The PCBoard writers: round trips in which every unlisted byte stays as read, the
// session's changes in their fields, the one-byte clamp, and failures while writing.
#include "dropfiles/getsys_pcboard.h"
#include "dropfiles/putsys_pcboard.h"
#include "tests/dropfiles/pcboard_record_builder.h"

namespace {
using PcboardWrite = PcboardTest;

// What the time bookkeeping leaves at the end of a session.
void EndOfSession(int16_t minutesUsed, int16_t minutesLeft) {
  Caller.MinutesUsed = minutesUsed;
  Caller.TimeLeftMinutes = minutesLeft;
}

TEST_F(PcboardWrite, KindOneRoundTripChangesOnlyTheListedBytes) {
  PutKindOneNode();
  files_.Put(kPcboardSys, SamplePcboardSys().Tail("MORE").Bytes());
  const std::string users = files_.Get(kUsersFile);
  ReadPcboardSys();
  EndOfSession(31, 14);
  WritePcboardSys();
  // The four bytes at 80 go back trimmed; the download limit of 50 K stays 50.
  EXPECT_EQ(SamplePcboardSys().Int16(54, 31).Int16(109, 14).Text(80, "AB  ").Tail("MORE").Bytes(),
            files_.Get(kPcboardSys));
  EXPECT_EQ(users, files_.Get(kUsersFile));
}

TEST_F(PcboardWrite, KindOneWritesTheSessionsChanges) {
  PutKindOneNode();
  ReadPcboardSys();
  Caller.LocalDisplayOn = 0;   // F9
  Caller.PrinterOn = -1;       // F3
  Caller.PageBellOn = 0;       // F4
  Caller.CallerAlarmOn = -1;   // F7
  Caller.SysopNextFlag = "X";  // ALT-X
  Caller.SecurityLevel = 256;  // the sysop's right arrow past 255
  Caller.PageLength = -4;
  Caller.UploadCount = 70000;
  Caller.TimesOn = 43;
  EndOfSession(1500, 0);
  WritePcboardSys();
  EXPECT_EQ(SamplePcboardSys()
                .Text(0, " 0")
                .Text(2, "-1")
                .Text(4, " 0")
                .Text(6, "-1")
                .Text(8, "X")
                .Int16(54, 1500)
                .Int16(109, 0)
                .Text(80, "AB  ")
                .Bytes(),
            files_.Get(kPcboardSys));
  // Only the caller's record changes; level 256 is clamped to 255, not wrapped to 0.
  EXPECT_EQ(
      SampleUsersRecord(1).Bytes() +
          SampleUsersRecord(2).Byte(107, 255).Int16(108, 43).Byte(110, 0).Int16(111, 70000 - 65536).Bytes() +
          SampleUsersRecord(3).Bytes(),
      files_.Get(kUsersFile));
}

TEST_F(PcboardWrite, SysopNextFlagIsOneCharacter) {
  const std::pair<const char*, const char*> cases[] = {{"", " "}, {" ", " "}, {"N", "N"}, {"X", "X"}};
  for (auto [flag, written] : cases) {
    SCOPED_TRACE(flag);
    ResetAllState();
    PutKindOneNode();
    ReadPcboardSys();
    Caller.SysopNextFlag = flag;
    WritePcboardSys();
    EXPECT_EQ(written, files_.Get(kPcboardSys).substr(8, 1));
    EXPECT_EQ("-1", files_.Get(kPcboardSys).substr(9, 2));  // the next field is not touched
  }
}

TEST_F(PcboardWrite, KindTwoRoundTrip) {
  PutKindTwoNode();
  const std::string city25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  files_.Put(kUsersSys, SampleUsersSys().Text(66, city25).Int16(145, 300).Bytes());
  ReadUsersSys();
  Caller.SysopTimeAdjust = -10;  // the sysop gave ten minutes
  EndOfSession(31, 24);
  WriteUsersSys();
  const std::string firstWrite[] = {files_.Get(kUsersFile), files_.Get(kPcboardSys), files_.Get(kUsersSys)};

  // The users file gets the USERS.SYS values, cut to its widths, the level clamped.
  EXPECT_EQ(SampleUsersRecord(1).Bytes() +
                SampleUsersRecord(2)
                    .Text(25, city25.substr(0, 24))
                    .Padded(61, 13, "555-0199")
                    .Padded(74, 13, "555-0198")
                    .Text(98, "Y")
                    .Text(99, "G")
                    .Byte(107, 255)
                    .Int16(108, 300)
                    .Byte(110, 24)
                    .Int16(111, 7)
                    .Int16(113, 8)
                    .Padded(123, 30, "A COMMENT")
                    .Bytes() +
                SampleUsersRecord(3).Bytes(),
            firstWrite[0]);
  // Kind 2 leaves the four bytes at 80 as they are.
  EXPECT_EQ(SamplePcboardSys().Int16(54, 31).Int16(109, 24).Bytes(), firstWrite[1]);
  EXPECT_EQ(SampleUsersSys()
                .Text(66, city25)
                .Int16(145, 300)
                .Byte(39, 1)
                .Text(134, "10:31 ")
                .Int16(220, 33 - 10)
                .Int16(222, 36524)
                .Int32(250, -2)  // the low 16 bits as read, sign-extended
                .Bytes(),
            firstWrite[2]);

  // The session end may run the writer a second time; it writes the same.
  WriteUsersSys();
  EXPECT_EQ(firstWrite[0], files_.Get(kUsersFile));
  EXPECT_EQ(firstWrite[1], files_.Get(kPcboardSys));
  EXPECT_EQ(firstWrite[2], files_.Get(kUsersSys));
}

// Record 1 goes back in place: what follows it in the file is what stands there when the
// writer runs, not the copy taken at start.
TEST_F(PcboardWrite, RecordOneIsWrittenInPlace) {
  PutKindTwoNode();
  files_.Put(kPcboardSys, SamplePcboardSys().Tail("OLD").Bytes());
  ReadUsersSys();
  files_.Put(kPcboardSys, SamplePcboardSys().Tail("NEWER").Bytes());
  files_.Put(kUsersSys, SampleUsersSys().Bytes().substr(0, 258) + "TPA2");
  EndOfSession(31, 24);
  WriteUsersSys();
  EXPECT_EQ(SamplePcboardSys().Int16(54, 31).Int16(109, 24).Tail("NEWER").Bytes(), files_.Get(kPcboardSys));
  EXPECT_EQ("TPA2", files_.Get(kUsersSys).substr(258));
  EXPECT_EQ(1, files_.Get(kUsersSys)[39]);
}

TEST_F(PcboardWrite, FailuresReportTheirStretchAndLeaveLaterFilesAlone) {
  struct Case {
    const char* name;
    bool kindTwo;
    const char* failing;
    int location;
    std::vector<const char*> untouched;
  };
  const Case cases[] = {
      {"kind 1 users file", false, kUsersFile, 9921, {kPcboardSys}},
      {"kind 1 PCBOARD.SYS", false, kPcboardSys, 9921, {}},
      {"kind 2 users file", true, kUsersFile, 9924, {kPcboardSys, kUsersSys}},
      {"kind 2 PCBOARD.SYS", true, kPcboardSys, 180, {kUsersSys}},
      {"kind 2 USERS.SYS", true, kUsersSys, 9930, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAllState();
    files_ = FakeFiles();
    c.kindTwo ? PutKindTwoNode() : PutKindOneNode();
    c.kindTwo ? ReadUsersSys() : ReadPcboardSys();
    EndOfSession(31, 14);
    std::vector<std::string> before;
    for (const char* name : c.untouched) before.push_back(files_.Get(name));
    files_.FailWrites(c.failing, kErrorDiskFull);
    EXPECT_FAILURE(c.kindTwo ? WriteUsersSys() : WritePcboardSys(), kErrorDiskFull, c.location);
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(before[i], files_.Get(c.untouched[i])) << c.untouched[i];
  }
}

// A hang-up before the reader finished leaves no records to start from: nothing is
// written, rather than files of blanks.
TEST_F(PcboardWrite, WriterWithoutRecordsReadWritesNothing) {
  PutKindTwoNode();
  const std::string names[] = {kUsersFile, kPcboardSys, kUsersSys};
  std::string before[3];
  for (int i = 0; i < 3; ++i) before[i] = files_.Get(names[i]);
  Caller.DropFilePath = kPcboardSys;
  EXPECT_FAILURE(WritePcboardSys(), kErrorBadFileNumber, 9921);
  Caller.DropFilePath = kUsersSys;
  EXPECT_FAILURE(WriteUsersSys(), kErrorBadFileNumber, 9924);
  // Part-way: PCBOARD.SYS and the users file read, USERS.SYS not yet.
  Caller.DropFilePath = kUsersSys;
  files_.FailReads(kUsersSys, kErrorPermissionDenied);
  EXPECT_FAILURE(ReadUsersSys(), kErrorPermissionDenied, 110);
  EXPECT_FAILURE(WriteUsersSys(), kErrorBadFileNumber, 9924);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(before[i], files_.Get(names[i])) << names[i];
}
}  // namespace
