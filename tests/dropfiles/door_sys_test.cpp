// SPDX-License-Identifier: MIT
#include "dropfiles/door_sys.h"

#include <gtest/gtest.h>

#include "support/drop_file_lines.h"
#include "text_drop_fixture.h"

namespace lintel {

namespace {
const char kPath[] = "C:\\BBS\\NODE3\\DOOR.SYS";

// A 52-line DOOR.SYS as a BBS writes it.
std::vector<std::string> FullDoorSys() { return JoeCallerDoorSys(2); }

class DoorSysTest : public TextDropTest {
 protected:
  // The sysop took away time, raised the level and toggled the local screen and printer.
  void RunSession() {
    SetSessionMinutes(44, 16);
    // This adds to the level the reader stored, 110 giving 111, so RunSession must come after the
    // read.
    Caller.SecurityLevel += 1;
    Caller.LocalDisplayOn = 0;
    Caller.PrinterOn = -1;
  }
};
}  // namespace

// Lines 53 and on, as some BBS packages write them; they go back as read.
const std::vector<std::string> kLinesPast52 = {"  0 ", "C:\\BBS\\DL\\", "", "Y"};

TEST_F(DoorSysTest, ReadsEveryLineAndWritesTheSessionBack) {
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, kLinesPast52})
    for (const char* lineEnd : {"\r\n", "\n"}) {
      SCOPED_TRACE(std::string(lineEnd[0] == '\r' ? "CR LF" : "LF") + (extra.empty() ? "" : ", 56 lines"));
      ResetAllState();
      std::vector<std::string> lines = FullDoorSys();
      // The extra lines are added to the input here and to the expected output below, so the same
      // checks serve files of 52 and 56 lines.
      lines.insert(lines.end(), extra.begin(), extra.end());
      PutLines(kPath, lines, lineEnd);
      ReadDoorSys();
      EXPECT_EQ(DropFileKind::kDoorSys, Caller.DropFileKind);
      EXPECT_EQ(2, Caller.ComPort);
      EXPECT_EQ("19200", Caller.ConnectSpeed);
      EXPECT_EQ(0, Caller.LocalMode);
      EXPECT_EQ(3, Caller.NodeNumber);
      EXPECT_EQ("38400", Caller.LockedSpeed);
      EXPECT_EQ(-1, Caller.LocalDisplayOn);
      EXPECT_EQ(0, Caller.PrinterOn);
      EXPECT_EQ(-1, Caller.CallerAlarmOn);
      EXPECT_EQ("Joe Caller", Caller.UserFullName);
      EXPECT_EQ(110, Caller.SecurityLevel);
      EXPECT_EQ("01-31-93", Caller.LastCallDate);
      EXPECT_EQ(60, Caller.TimeLeftAtStart);
      EXPECT_EQ(-1, Caller.ColourOn);
      EXPECT_EQ("2", Caller.ConferenceNumber);
      EXPECT_EQ(2048, Caller.DownloadKLimit);
      EXPECT_EQ("joe", Caller.AliasName);
      EXPECT_EQ(1, Caller.ErrorCorrected);
      EXPECT_EQ("10:15", Caller.LogonTimeText);
      EXPECT_EQ(615, Caller.LogonMinutes);
      EXPECT_EQ(4, Caller.MsgsLeft);

      RunSession();
      WriteDoorSys();
      std::vector<std::string> expected = FullDoorSys();
      expected[6 - 1] = "N";
      expected[7 - 1] = "Y";
      expected[15 - 1] = "111";
      expected[17 - 1] = "01-31-93";
      expected[19 - 1] = "44";  // line 18 keeps the seconds the BBS wrote
      expected[24 - 1] = "2";
      expected.insert(expected.end(), extra.begin(), extra.end());
      EXPECT_EQ(CrLfLines(expected), files_.Get(kPath));
    }
}

TEST_F(DoorSysTest, ComPortRangeDecidesLocalMode) {
  struct Case {
    const char* line1;
    int16_t port;
    const char* speed;
    int16_t localMode;
  };
  // Ports up to 15 are accepted, and the case of "COM" does not matter. COM0, COM16 and an empty
  // line all give port 0, which makes the session local and replaces the speed 19200 with LOCAL.
  for (const Case& c :
       {Case{"COM0:", 0, "LOCAL", 1}, Case{"COM2:", 2, "19200", 0}, Case{"COM15:", 15, "19200", 0},
        Case{"COM16:", 0, "LOCAL", 1}, Case{"", 0, "LOCAL", 1}, Case{"com3:", 3, "19200", 0}}) {
    SCOPED_TRACE(c.line1);
    ResetAllState();
    std::vector<std::string> lines = FullDoorSys();
    lines[0] = c.line1;
    PutLines(kPath, lines);
    ReadDoorSys();
    EXPECT_EQ(c.port, Caller.ComPort);
    EXPECT_EQ(c.speed, Caller.ConnectSpeed);
    EXPECT_EQ(c.localMode, Caller.LocalMode);
    EXPECT_EQ("19200", Caller.ConnectSpeedText);  // line 2 goes back as the BBS wrote it
  }
}

TEST_F(DoorSysTest, LowerCaseWordsAreNotTheirUpperCaseForms) {
  std::vector<std::string> lines = FullDoorSys();
  // Only an upper-case "Y" counts as yes on these lines, so all five read as off.
  for (int n : {6, 7, 8, 9, 38}) lines[n - 1] = "y";
  lines[20 - 1] = "gr";
  PutLines(kPath, lines, "\n");
  ReadDoorSys();
  EXPECT_EQ(0, Caller.LocalDisplayOn);
  EXPECT_EQ(0, Caller.PageBellOn);
  EXPECT_EQ(0, Caller.CallerAlarmOn);
  EXPECT_EQ(0, Caller.ErrorCorrected);
  EXPECT_EQ(0, Caller.ColourOn);
  WriteDoorSys();
  std::string written = files_.Get(kPath);
  EXPECT_NE(std::string::npos, written.find("\r\nN\r\nN\r\nN\r\nN\r\nJoe Caller\r\n"));
  EXPECT_NE(std::string::npos, written.find("\r\ngr\r\n"));
}

TEST_F(DoorSysTest, ShortFilesEndWhereTheBbsEndedThem) {
  struct Case {
    const char* name;
    int linesInFile;
    int emptyFirst, emptyLast;  // lines made empty, 0 for none
    int linesWritten;
  };
  for (const Case& c :
       {Case{"31 lines", 31, 0, 0, 32}, Case{"20 lines", 20, 0, 0, 32}, Case{"33 lines", 33, 0, 0, 33},
        Case{"33 lines, no main dir", 33, 33, 33, 32}, Case{"34 lines, no general dir", 34, 34, 34, 33},
        Case{"52 lines, no main dir and nothing after it", 52, 33, 52, 32},
        Case{"52 lines, no general dir and nothing after it", 52, 34, 52, 33},
        // Text after an empty path is kept: ending the file there would lose it.
        Case{"52 lines, no main dir", 52, 33, 33, 52}, Case{"52 lines, no general dir", 52, 34, 34, 52},
        Case{"52 lines, no paths, lines 50 to 52 kept", 52, 33, 49, 52},
        // Lines past 52 are kept at their numbers, so the table goes before them.
        Case{"55 lines, no paths, lines 53 to 55 kept", 55, 33, 52, 55},
        Case{"54 lines, empty from 33", 54, 33, 54, 54}}) {
    SCOPED_TRACE(c.name);
    ResetAllState();
    std::vector<std::string> lines = FullDoorSys();
    // A count below 52 cuts the sample off; a larger one fills the new places with "past 52", so
    // 55 adds three such lines.
    lines.resize(static_cast<size_t>(c.linesInFile), "past 52");
    // The test for n >= 1 keeps the loop from running for the cases marked 0, where n - 1 would be
    // an index before the first line.
    for (int n = c.emptyFirst; n >= 1 && n <= c.emptyLast; ++n) lines[static_cast<size_t>(n - 1)] = "";
    PutLines(kPath, lines);
    ReadDoorSys();
    Caller.TimeLeftMinutes = Caller.TimeLeftAtStart;
    WriteDoorSys();
    std::string written = files_.Get(kPath);
    int count = 0;
    // Every written line ends in CR LF, so counting the pairs counts the lines. The step of 2
    // moves past the pair just found; without it the search would find the same one forever.
    for (size_t at = 0; (at = written.find("\r\n", at)) != std::string::npos; at += 2) ++count;
    EXPECT_EQ(c.linesWritten, count);
    if (c.linesInFile == 31) {
      EXPECT_EQ("\r\n\r\n", written.substr(written.size() - 4));  // empty line 32
    }
  }
}

TEST_F(DoorSysTest, LastCallDateTakesItsCharactersWhateverTheSeparators) {
  struct Case {
    const char* line17;
    const char* date;
  };
  // The date is built from the first two characters, the fourth and fifth, and the last two,
  // joined by dashes. "01.31.1993" gives 01, 31 and 93. An empty line has no characters to give,
  // so only the two dashes remain.
  for (const Case& c : {Case{"01/31/93", "01-31-93"}, Case{"01.31.1993", "01-31-93"},
                        Case{"01-31-93", "01-31-93"}, Case{"", "--"}}) {
    SCOPED_TRACE(c.line17);
    ResetAllState();
    std::vector<std::string> lines = FullDoorSys();
    lines[17 - 1] = c.line17;
    PutLines(kPath, lines);
    ReadDoorSys();
    EXPECT_EQ(c.date, Caller.LastCallDate);
    WriteDoorSys();
    EXPECT_NE(std::string::npos, files_.Get(kPath).find("\r\n42\r\n" + std::string(c.date) + "\r\n3600\r\n"));
  }
}

TEST_F(DoorSysTest, NumbersAndTheMissingLogonTime) {
  std::vector<std::string> lines = FullDoorSys();
  // Numbers too large for their field stop at its maximum: 2147483647 for the 32-bit level, 32767
  // for the 16-bit minutes. Text that is not a number reads as 0.
  lines[15 - 1] = "99999999999";
  lines[19 - 1] = "99999";
  lines[21 - 1] = "twenty";
  lines[44 - 1] = "";
  PutLines(kPath, lines);
  ReadDoorSys();
  EXPECT_EQ(2147483647, Caller.SecurityLevel);
  EXPECT_EQ(32767, Caller.TimeLeftAtStart);
  EXPECT_EQ(0, Caller.PageLength);
  EXPECT_EQ("10:31", Caller.LogonTimeText);  // the clock's time
  EXPECT_EQ(631, Caller.LogonMinutes);
}

TEST_F(DoorSysTest, MissingFileAndFailedWrite) {
  ExpectMissingFileFails(ReadDoorSys, kPath, 30);
  PutLines(kPath, FullDoorSys());
  ReadDoorSys();
  ExpectFailedWriteKeepsFile(WriteDoorSys, 9919);
}

}  // namespace lintel
