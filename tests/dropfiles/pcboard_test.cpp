// SPDX-License-Identifier: MIT
// The PCBoard families. Reading: every field of PCBOARD.SYS, the users file record and
// USERS.SYS, PCBOARD.DAT, the two early ends and the bad inputs with their error and
// location. Writing: round trips in which every unlisted byte stays as read, the
// session's changes in their fields, the one-byte clamp, and failures while writing.
#include "dropfiles/pcboard.h"

#include <functional>

#include "tests/dropfiles/pcboard_record_builder.h"

namespace lintel {

namespace {
using PcboardRead = PcboardTest;

// The node's files without the one named.
void Remove(FakeFiles& files, const char* name) {
  // The store is rebuilt from the four known names, so a file put under another name, such as one
  // reached through PCBDAT, would be lost as well.
  FakeFiles kept;
  // The Has check keeps a file that is already absent from coming back as an empty one.
  for (const char* other :
       {PcboardTest::kPcboardSys, PcboardTest::kUsersSys, PcboardTest::kPcboardDat, PcboardTest::kUsersFile})
    if (std::string(other) != name && files.Has(other)) kept.Put(other, files.Get(other));
  files = kept;
}

// The values come from three files in a chain: PCBOARD.SYS gives the record number and the session
// fields, PCBOARD.DAT gives the path of the users file, and record 2 of that file gives the rest.
TEST_F(PcboardRead, KindOneTakesPcboardSysAndUsersFileFields) {
  PutKindOneNode();
  ReadPcboardSys();
  EXPECT_EQ(DropFileKind::kPcboardSys, Caller.DropFileKind);
  EXPECT_EQ(-1, Caller.LocalDisplayOn);
  EXPECT_EQ(0, Caller.PrinterOn);
  EXPECT_EQ(-1, Caller.PageBellOn);
  EXPECT_EQ(0, Caller.CallerAlarmOn);
  EXPECT_EQ("N", Caller.SysopNextFlag);
  // This flag is 1 when on, unlike the display, printer, bell, alarm and colour flags, which use
  // -1.
  EXPECT_EQ(1, Caller.ErrorCorrected);
  EXPECT_EQ("Y", Caller.GraphicsText);
  EXPECT_EQ(-1, Caller.ColourOn);
  EXPECT_EQ("C", Caller.NodeChatText);
  EXPECT_EQ("38400", Caller.LockedSpeed);
  EXPECT_EQ("14400", Caller.ConnectSpeed);
  EXPECT_EQ(2, Caller.UserRecordNumber);
  EXPECT_EQ("JOHN", Caller.UserFirstName);
  EXPECT_EQ("SECRET", Caller.Password);
  EXPECT_EQ(600, Caller.LogonMinutes);
  EXPECT_EQ("10:00", Caller.LogonTimeText);
  // The record holds the limit in units of 1024 bytes, the caller state in bytes; the writer has
  // to divide again to put 50 back.
  EXPECT_EQ(50 * 1024, Caller.DownloadLimitBytes);
  EXPECT_EQ("3", Caller.ConferenceNumber);
  // The blanks around these four bytes are kept on reading; they are trimmed when the record is
  // written.
  EXPECT_EQ(" AB ", Caller.PcbSysBytes80);
  EXPECT_EQ("JOHN Q PUBLIC", Caller.UserFullName);
  EXPECT_EQ(45, Caller.TimeLeftAtStart);
  EXPECT_EQ(5, Caller.NodeNumber);
  EXPECT_EQ(2, Caller.ComPort);

  EXPECT_EQ(kPcboardDat, Caller.PcbDatPath);
  EXPECT_EQ(kUsersFile, Caller.UsersFilePath);
  EXPECT_EQ("SPRINGFIELD, IL", Caller.CityState);
  EXPECT_EQ("217-555-0101", Caller.DataPhone);
  EXPECT_EQ("217-555-0102", Caller.HomePhone);
  EXPECT_EQ("12-20-93", Caller.LastCallDate);
  EXPECT_EQ("Y", Caller.ExpertMode);
  EXPECT_EQ("Z", Caller.DefaultProtocol);
  EXPECT_EQ("931219", Caller.LastFileScanDate);
  EXPECT_EQ(20, Caller.SecurityLevel);
  EXPECT_EQ(42, Caller.TimesOn);
  EXPECT_EQ(23, Caller.PageLength);
  EXPECT_EQ(5, Caller.UploadCount);
  EXPECT_EQ(-9, Caller.DownloadCount);
  // The comment keeps its leading and trailing blanks, so that it can go back into the record
  // unchanged.
  EXPECT_EQ(" likes doors                  ", Caller.UserComment);
  EXPECT_EQ(15, Caller.ElapsedTimeOn);
  EXPECT_EQ("991231", Caller.ExpirationDate);
}

// Near misses of the expected texts must fall back to off: "1 " and " 1" are not "-1", and a small
// "y" is not "Y". The speed text is turned to capitals, and node byte 200 must not come out
// negative.
TEST_F(PcboardRead, PcboardSysOddValues) {
  PutKindOneNode();
  files_.Put(kPcboardSys, SamplePcboardSys()
                              .Text(0, "1 ")
                              .Text(8, " ")
                              .Text(9, " 1")
                              .Text(11, "y")
                              .Text(18, "local")
                              .Byte(111, 200)
                              .Text(125, " ")
                              .Bytes());
  ReadPcboardSys();
  EXPECT_EQ(0, Caller.LocalDisplayOn);  // only "-1" is on
  EXPECT_EQ("", Caller.SysopNextFlag);
  EXPECT_EQ(0, Caller.ErrorCorrected);
  EXPECT_EQ("N", Caller.GraphicsText);
  EXPECT_EQ(0, Caller.ColourOn);
  EXPECT_EQ("LOCAL", Caller.ConnectSpeed);
  EXPECT_EQ(200, Caller.NodeNumber);
  EXPECT_EQ(0, Caller.ComPort);
}

// The two sources hold different values for the same fields, for example level 20 in the users
// file and 110 in USERS.SYS, so a field taken from the wrong file shows up here.
TEST_F(PcboardRead, KindTwoTakesUsersSysAndOnlyTheDatesOfTheUsersFile) {
  PutKindTwoNode();
  ReadUsersSys();
  EXPECT_EQ(DropFileKind::kUsersSys, Caller.DropFileKind);
  EXPECT_EQ("14400", Caller.ConnectSpeed);
  EXPECT_EQ("JOHN", Caller.UserFirstName);
  EXPECT_EQ(45, Caller.TimeLeftAtStart);
  EXPECT_EQ("", Caller.PcbSysBytes80);  // kind 1 only
  EXPECT_EQ(kPcboardDat, Caller.PcbDatPath);

  // These three dates equal those of the kind 1 test, since they come from the same users file
  // record.
  EXPECT_EQ("12-20-93", Caller.LastCallDate);
  EXPECT_EQ("931219", Caller.LastFileScanDate);
  EXPECT_EQ("991231", Caller.ExpirationDate);

  EXPECT_EQ("JANE DOE", Caller.UserFullName);  // bytes 0 are not part of the name
  EXPECT_EQ("SHELBYVILLE", Caller.CityState);
  EXPECT_EQ("PASS", Caller.Password);
  EXPECT_EQ("555-0199", Caller.DataPhone);
  EXPECT_EQ("555-0198", Caller.HomePhone);
  EXPECT_EQ("Y", Caller.ExpertMode);
  EXPECT_EQ("G", Caller.DefaultProtocol);
  EXPECT_EQ(110, Caller.SecurityLevel);
  EXPECT_EQ(300, Caller.TimesOn);
  EXPECT_EQ(24, Caller.PageLength);
  EXPECT_EQ(7, Caller.UploadCount);
  EXPECT_EQ(8, Caller.DownloadCount);
  EXPECT_EQ(123456, Caller.DailyDownloadBytes);
  EXPECT_EQ("A COMMENT", Caller.UserComment);
  EXPECT_EQ(33, Caller.ElapsedTimeOn);
  EXPECT_EQ(-5, Caller.UsersSysWord226);
  EXPECT_EQ(100000, Caller.UsersSysLong228);
  EXPECT_EQ(-7, Caller.UsersSysLong232);
  // One byte read unsigned; as a signed value 200 would be -56.
  EXPECT_EQ(200, Caller.UsersSysByte236);
  EXPECT_EQ(-2, Caller.UsersSysWord250);  // low 16 bits of 0x0001FFFE
  EXPECT_EQ(12, Caller.MsgsLeft);
}

TEST_F(PcboardRead, KindTwoExpertByteOtherThanOneIsNotExpert) {
  PutKindTwoNode();
  // USERS.SYS marks an expert with the byte value 1, while the users file uses the letter Y. A
  // letter Y in this byte therefore counts as not expert.
  files_.Put(kUsersSys, SampleUsersSys().Byte(140, 'Y').Bytes());
  ReadUsersSys();
  EXPECT_EQ("N", Caller.ExpertMode);
}

TEST_F(PcboardRead, PcbDatFromEnvironmentTakenAsRead) {
  PutKindOneNode();
  system_.environment["PCBDAT"] = "D:\\CONF\\NODE5.DAT";
  files_.Put("D:\\CONF\\NODE5.DAT", SamplePcboardDat(119, "D:\\USERS  "));
  // The two blanks are part of the name the file is stored under. If the reader trimmed the path,
  // it would look for a file that is not there and fail.
  files_.Put("D:\\USERS  ", UsersFile());
  ReadPcboardSys();
  EXPECT_EQ("D:\\CONF\\NODE5.DAT", Caller.PcbDatPath);
  EXPECT_EQ("D:\\USERS  ", Caller.UsersFilePath);  // line 29 is not trimmed
}

TEST_F(PcboardRead, EmptyConnectSpeedEndsAtOnceWithoutAWord) {
  for (bool kindTwo : {false, true}) {
    SCOPED_TRACE(kindTwo ? "kind 2" : "kind 1");
    // The caller state outlives one pass of the loop; without the reset, the path check below
    // could see what an earlier read left.
    ResetAllState();
    kindTwo ? PutKindTwoNode() : PutKindOneNode();
    // This must follow the node setup, which puts its own PCBOARD.SYS. Kind 2 takes the connect
    // speed from this file too, so the same change serves both kinds.
    files_.Put(kPcboardSys, SamplePcboardSys().Text(18, "     ").Bytes());
    // A copy, not a reference: it has to hold the screen as it was before the reader ran.
    ScreenCells before = screen_.Cells();
    EXPECT_THROW(kindTwo ? ReadUsersSys() : ReadPcboardSys(), ProgramExit);
    EXPECT_EQ(before, screen_.Cells());
    EXPECT_EQ(0, system_.bells);
    EXPECT_EQ("", Caller.UsersFilePath);  // nothing past the speeds was read
  }
}

// At 127 bytes the record is one byte short. Kind 1 reports the same file as error 62 at location
// 50; kind 2 rings the bell, shows a message, waits and then leaves through ProgramExit.
TEST_F(PcboardRead, KindTwoShortPcboardSysTellsTheSysopAndEnds) {
  PutKindTwoNode();
  files_.Put(kPcboardSys, SamplePcboardSys().Bytes().substr(0, 127));
  EXPECT_THROW(ReadUsersSys(), ProgramExit);
  EXPECT_EQ(1, system_.bells);
  EXPECT_NE(std::string::npos, screen_.Cells().Dump().find("Error reading PCBOARD.SYS"));
  // With no key pressed the wait runs its full four seconds, measured on the test's clock.
  EXPECT_EQ(4000, clock_.SteadyMilliseconds());
}

TEST_F(PcboardRead, KindTwoShortPcboardSysWaitEndsAtAKey) {
  PutKindTwoNode();
  files_.Put(kPcboardSys, "");
  // The key arrives 1500 ms into the four-second wait, and the clock must stand at exactly that
  // moment when the program ends.
  keyboard_.Press(1500, "x");
  EXPECT_THROW(ReadUsersSys(), ProgramExit);
  EXPECT_EQ(1500, clock_.SteadyMilliseconds());
}

// Each bad input stops with the error trap's number and location, and leaves every file
// as it was.
TEST_F(PcboardRead, BadInputsFailWithErrorAndLocation) {
  struct Case {
    const char* name;
    bool kindTwo;
    // Applied to a complete node, so that each case has just one thing wrong with it.
    std::function<void(FakeFiles&)> spoil;
    int error, location;
  };
  // Records are 400 bytes long and the caller has number 2, at bytes 400 to 799. Cutting the file
  // to 400 bytes removes that record entirely; cutting it to 799 takes only its last byte.
  const std::string users = UsersFile();
  // In these cases a missing file gives error 53, one that is too short 62, and a record number
  // below 1 gives 63. The location tells which file was being read: 50, 60 and 70 for kind 1, and
  // 80, 60, 100 and 110 for kind 2. Both kinds share 60 for PCBOARD.DAT.
  const Case cases[] = {
      {"kind 1 PCBOARD.SYS missing", false, [](FakeFiles& f) { Remove(f, kPcboardSys); }, 53, 50},
      {"kind 1 PCBOARD.SYS short", false, [](FakeFiles& f) { f.Put(kPcboardSys, std::string(127, ' ')); }, 62,
       50},
      {"PCBOARD.DAT missing", false, [](FakeFiles& f) { Remove(f, kPcboardDat); }, 53, 60},
      {"PCBOARD.DAT 118 lines", false, [](FakeFiles& f) { f.Put(kPcboardDat, SamplePcboardDat(118)); }, 62,
       60},
      {"users file missing", false, [](FakeFiles& f) { Remove(f, kUsersFile); }, 53, 70},
      {"record number 0", false,
       [](FakeFiles& f) { f.Put(kPcboardSys, SamplePcboardSys().Int16(23, 0).Bytes()); }, 63, 70},
      {"record number -1", false,
       [](FakeFiles& f) { f.Put(kPcboardSys, SamplePcboardSys().Int16(23, -1).Bytes()); }, 63, 70},
      {"users file ends before the record", false,
       [&](FakeFiles& f) { f.Put(kUsersFile, users.substr(0, 400)); }, 62, 70},
      {"users file ends inside the record", false,
       [&](FakeFiles& f) { f.Put(kUsersFile, users.substr(0, 799)); }, 62, 70},
      {"kind 2 PCBOARD.SYS missing", true, [](FakeFiles& f) { Remove(f, kPcboardSys); }, 53, 80},
      {"kind 2 PCBOARD.DAT short", true, [](FakeFiles& f) { f.Put(kPcboardDat, SamplePcboardDat(28)); }, 62,
       60},
      {"kind 2 users file missing", true, [](FakeFiles& f) { Remove(f, kUsersFile); }, 53, 100},
      {"kind 2 record number 0", true,
       [](FakeFiles& f) { f.Put(kPcboardSys, SamplePcboardSys().Int16(23, 0).Bytes()); }, 63, 100},
      {"USERS.SYS missing", true, [](FakeFiles& f) { Remove(f, kUsersSys); }, 53, 110},
      {"USERS.SYS short", true,
       [](FakeFiles& f) { f.Put(kUsersSys, SampleUsersSys().Bytes().substr(0, 257)); }, 62, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAllState();
    // Start from an empty store, so that a file left by the previous case cannot stand in for one
    // this case lacks.
    files_ = FakeFiles();
    c.kindTwo ? PutKindTwoNode() : PutKindOneNode();
    c.spoil(files_);
    std::string names[] = {kPcboardSys, kUsersSys, kPcboardDat, kUsersFile};
    std::string before[4];
    bool had[4];
    // Has is recorded beside the bytes so that a missing file must stay missing and not be created
    // empty by the reader.
    for (int i = 0; i < 4; ++i) before[i] = files_.Get(names[i]), had[i] = files_.Has(names[i]);
    EXPECT_FAILURE(c.kindTwo ? ReadUsersSys() : ReadPcboardSys(), c.error, c.location);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(before[i], files_.Get(names[i])) << names[i];
      EXPECT_EQ(had[i], files_.Has(names[i])) << names[i];
    }
    EXPECT_EQ(0, CurrentLocation());  // every marker undone on the way out
  }
}

using PcboardWrite = PcboardTest;

// What the time bookkeeping leaves at the end of a session.
void EndOfSession(int16_t minutesUsed, int16_t minutesLeft) {
  // Call this after the reader and before the writer. In PCBOARD.SYS the minutes used go to the
  // word at 54 and the minutes left to the word at 109.
  Caller.MinutesUsed = minutesUsed;
  Caller.TimeLeftMinutes = minutesLeft;
}

TEST_F(PcboardWrite, KindOneRoundTripChangesOnlyTheListedBytes) {
  PutKindOneNode();
  files_.Put(kPcboardSys, SamplePcboardSys().Tail("MORE").Bytes());
  // Kind 1 writes the users file too, so its bytes are kept here to show that unchanged values go
  // back exactly as they were read.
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
  // The changes have to come after the read, which fills these same fields from the files.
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
  // Flags go back as two characters, "-1" or " 0". The fields not listed here must keep the
  // sample's bytes.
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
  // An empty flag must still fill its one-byte field, so it is written as a blank.
  for (auto [flag, written] : cases) {
    SCOPED_TRACE(flag);
    ResetAllState();
    PutKindOneNode();
    ReadPcboardSys();
    Caller.SysopNextFlag = flag;
    WritePcboardSys();
    EXPECT_EQ(written, files_.Get(kPcboardSys).substr(8, 1));
    // A flag written two characters wide would spill into the error-correction flag that starts at
    // 9.
    EXPECT_EQ("-1", files_.Get(kPcboardSys).substr(9, 2));  // the next field is not touched
  }
}

TEST_F(PcboardWrite, KindTwoRoundTrip) {
  PutKindTwoNode();
  // USERS.SYS holds 25 characters of city and the users file 24, so the last letter, Y, must be
  // lost in one file and kept in the other.
  const std::string city25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  // Level 300 fits the word at 145 but not the single byte in the users file, where it becomes
  // 255.
  files_.Put(kUsersSys, SampleUsersSys().Text(66, city25).Int16(145, 300).Bytes());
  ReadUsersSys();
  // The adjustment is added to the elapsed minutes, so time given is negative: 33 - 10 = 23.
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
  // The time text is the logon time plus the minutes used: 600 + 31 = 631 minutes, or 10:31. The
  // word at 222 is the day number of the expiration date 991231, 36159 + 365 = 36524. At 250,
  // 0x0001FFFE was read as its low word 0xFFFE, so it goes back as -2 in all four bytes.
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
  // A second run must not apply the session again: the elapsed time stays 23 rather than falling
  // to 13, and the clock text stays 10:31.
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
  // The new tail differs from the old one in length as well as text, so either a restored copy or
  // a file cut to its old size would show.
  files_.Put(kPcboardSys, SamplePcboardSys().Tail("NEWER").Bytes());
  // The USERS.SYS record is 258 bytes; what is added behind it must survive the write.
  files_.Put(kUsersSys, SampleUsersSys().Bytes().substr(0, 258) + "TPA2");
  EndOfSession(31, 24);
  WriteUsersSys();
  EXPECT_EQ(SamplePcboardSys().Int16(54, 31).Int16(109, 24).Tail("NEWER").Bytes(), files_.Get(kPcboardSys));
  EXPECT_EQ("TPA2", files_.Get(kUsersSys).substr(258));
  // The writer sets this byte to 1, which shows that the record itself was written and not just
  // the tail left alone.
  EXPECT_EQ(1, files_.Get(kUsersSys)[39]);
}

// The order of writing is fixed: the users file, then PCBOARD.SYS, then, for kind 2, USERS.SYS. A
// failure stops the writer there, so the files later in that order must keep their bytes. Kind 1
// reports 9921 for both its files; kind 2 has a location for each of its three.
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
    // Set only after the read and the copies, so that the failure falls on the writer and not on
    // the setup.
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
  // No reader has run, so the path is set by hand. A path alone must not be enough for the writer
  // to start.
  Caller.DropFilePath = kPcboardSys;
  EXPECT_FAILURE(WritePcboardSys(), kErrorBadFileNumber, 9921);
  Caller.DropFilePath = kUsersSys;
  EXPECT_FAILURE(WriteUsersSys(), kErrorBadFileNumber, 9924);
  // Part-way: PCBOARD.SYS and the users file read, USERS.SYS not yet.
  Caller.DropFilePath = kUsersSys;
  // Reading USERS.SYS is the last step of the kind 2 reader, so failing it leaves the other
  // records already read.
  files_.FailReads(kUsersSys, kErrorPermissionDenied);
  EXPECT_FAILURE(ReadUsersSys(), kErrorPermissionDenied, 110);
  // The writer must refuse at its first location, 9924, before it touches the users file, although
  // the record for that file was read.
  EXPECT_FAILURE(WriteUsersSys(), kErrorBadFileNumber, 9924);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(before[i], files_.Get(names[i])) << names[i];
}
}  // namespace

}  // namespace lintel
