// SPDX-License-Identifier: MIT
// Control bytes in drop-file names and in DRIFT.DAT never reach DRIFT.DAT or a caller:
// whole sessions on the fake platform, a caller whose name carries escape sequences
// leaving a thought, then the next caller's raw received bytes.
#include <gtest/gtest.h>

#include <map>

#include "dropfiles/pcboard_record_builder.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

// Plays two door sessions in a row for each kind of drop file. The first caller, whose name holds
// escape sequences, leaves a thought; the second reads it, and the raw bytes sent to that second
// caller are searched for control sequences. The sessions share one set of fake files, so
// DRIFT.DAT carries the text from one to the other. Families supplies the drop files, and PutNode
// points the node configuration at the one under test.
#define ESC "\x1b"
#define BEL "\x07"
// A window-title change, then clear screen, in the name the caller registered with.
const std::string kHostile = "Eve" ESC "]0;owned" BEL ESC "[2J Hacker";
const std::string kHostileFirst = "Eve" ESC "]0;owned" BEL ESC "[2J";  // to its first blank
// Only ESC and BEL are gone; the printable rest of each sequence stays, so "[2J" is still there as
// harmless-looking text.
const std::string kShown = "Eve]0;owned[2J Hacker";

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// n lines of "0" with these lines (numbered from 1) set.
std::string NumberedLines(int count, const std::map<int, std::string>& set) {
  // Line numbers start at 1 and are not checked, so a number in the map must lie between 1 and
  // count.
  std::vector<std::string> lines(static_cast<size_t>(count), "0");
  for (const auto& [number, text] : set) lines[static_cast<size_t>(number - 1)] = text;
  return Joined(lines);
}

const std::map<int, std::string> kDoorSysRemote = {{1, "COM1:"},          {2, "2400"}, {4, "1"},
                                                   {10, "Door Sys Name"}, {19, "30"},  {20, "GR"}};

// Takes the map by value, so the shared constant passed in stays as it is.
std::map<int, std::string> With(std::map<int, std::string> lines, int number, const std::string& text) {
  lines[number] = text;
  return lines;
}

// One kind of drop file, with each file its session needs keyed by full path; dropPath must be
// among the keys.
struct Family {
  const char* name;
  std::string dropPath;  // the node configuration's line 1
  std::map<std::string, std::string> files;
};

std::vector<Family> Families() {
  const std::string nul(26, '\0');
  // kHostile is 3 + 1 + 8 + 1 + 1 + 3 + 7 = 24 bytes, so it fits the width of 25 uncut.
  RecordBuilder pcboardSys = SamplePcboardSys().Padded(84, 25, kHostile);
  std::map<std::string, std::string> pcboardNode = {
      {PcboardTest::kPcboardSys, pcboardSys.Bytes()},
      {PcboardTest::kPcboardDat, SamplePcboardDat()},
      {PcboardTest::kUsersFile,
       SampleUsersRecord(1).Bytes() + SampleUsersRecord(2).Bytes() + SampleUsersRecord(3).Bytes()}};
  // The USERS.SYS node starts from a full copy of the PCBoard files, then gets its own file on
  // top.
  std::map<std::string, std::string> usersSysNode = pcboardNode;
  usersSysNode[PcboardTest::kUsersSys] =
      SampleUsersSys().Text(40, kHostile + nul.substr(kHostile.size())).Bytes();
  // DORINFO1.DEF has the name on two lines, first and last, which is why it alone uses
  // kHostileFirst. GTUSER.BBS has it in the middle of a single line of blank-separated values.
  // Both must still come out as kShown.
  return {
      {"DOOR.SYS",
       "C:\\BBS\\DOOR.SYS",
       {{"C:\\BBS\\DOOR.SYS", NumberedLines(52, With(kDoorSysRemote, 10, kHostile))}}},
      {"USERINFO.DAT",
       "C:\\BBS\\USERINFO.DAT",
       {{"C:\\BBS\\DOOR.SYS", NumberedLines(52, kDoorSysRemote)},
        {"C:\\BBS\\USERINFO.DAT", NumberedLines(19, {{1, kHostile}, {2, "2400"}, {8, "30"}})}}},
      {"DORINFO1.DEF",
       "C:\\RA\\DORINFO1.DEF",
       {{"C:\\RA\\DORINFO1.DEF", Joined({"Harbor BBS", "SAM", "SYSOP", "COM1", "2400 BAUD,N,8,1", "0",
                                         kHostileFirst, "Hacker", "Town", "1", "30", "45", "1"})}}},
      {"CALLINFO.BBS",
       "C:\\WC\\CALLINFO.BBS",
       {{"C:\\WC\\CALLINFO.BBS", NumberedLines(36, {{1, kHostile},
                                                    {2, "0"},
                                                    {5, "45"},
                                                    {6, "COLOR"},
                                                    {11, "10:15 12/21/93"},
                                                    {28, "REMOTE"},
                                                    {29, "COM1"}})}}},
      {"CHAIN.TXT",
       "C:\\BBS\\CHAIN.TXT",
       {{"C:\\BBS\\CHAIN.TXT",
         NumberedLines(29, {{3, kHostile}, {14, "1"}, {16, "2700"}, {20, "2400"}, {21, "1"}})}}},
      {"SFDOORS.DAT",
       "C:\\SF\\SFDOORS.DAT",
       {{"C:\\SF\\SFDOORS.DAT",
         NumberedLines(32, {{2, kHostile}, {5, "2400"}, {6, "1"}, {7, "45"}, {10, "TRUE"}})}}},
      {"GTUSER.BBS",
       "C:\\GT\\GTUSER.BBS",
       {{"C:\\GT\\GTUSER.BBS", "A " + kHostile + " 555-1212 2400 ANSI 12-20-93 60 45 10:21\r\n"}}},
      {"TRIBBS.SYS",
       "C:\\TRI\\TRIBBS.SYS",
       {{"C:\\TRI\\TRIBBS.SYS",
         NumberedLines(18, {{2, kHostile}, {6, "Y"}, {7, "45"}, {12, "1"}, {13, "2400"}})}}},
      {"PCBOARD.SYS", PcboardTest::kPcboardSys, pcboardNode},
      {"USERS.SYS", PcboardTest::kUsersSys, usersSysNode},
  };
}

class HostileTextTest : public SessionTest {
 protected:
  HostileTextTest() { files.Put("DRIFT.DAT", CrLfLines({"Old Author", "old one", "old two"})); }

  // Overwrites the one DRIFT10.CFG, so the latest call decides which drop file the next session
  // reads.
  void PutNode(const std::string& dropPath) {
    files.Put("DRIFT10.CFG", CrLfLines({dropPath, "Harbor BBS", "Sam", "Sysop", "1", "1"}));
  }
  // A remote caller: answers the ANSI request, then sends each text a few seconds apart.
  void CallerSends(const std::vector<std::string>& texts) {
    // Without this, Sent would still hold the bytes of the session before.
    line.ClearSent();
    line.Arrive(Now() + 1000, ESC "[1;1R");
    // The addition comes before each arrival, so the first text arrives 6 seconds from now and the
    // second after 8.
    int64_t at = Now() + 4000;
    for (const std::string& text : texts) line.Arrive(at += 2000, text);
  }
  // The next caller, a plain SFDOORS.DAT one who only reads the thought; the bytes sent.
  std::string NextCallerReceives() {
    // A directory of its own keeps this file from replacing the SFDOORS.DAT of the family under
    // test.
    files.Put("C:\\SF\\NEXT\\SFDOORS.DAT",
              NumberedLines(32, {{2, "Next Caller"}, {5, "2400"}, {6, "1"}, {7, "45"}, {10, "TRUE"}}));
    PutNode("C:\\SF\\NEXT\\SFDOORS.DAT");
    CallerSends({"N"});
    EXPECT_EQ(0, RunDoor("DRIFT10.CFG /FD"));
    return line.Sent();
  }
  // The door sends ESC [ sequences of its own for colours, so a bare ESC proves nothing. The
  // search is for what it has no need to send: the openings of OSC and DCS strings, BEL and DEL.
  static void ExpectNoControlSequences(const std::string& sent) {
    EXPECT_EQ(std::string::npos, sent.find(ESC "]"));  // operating-system command
    EXPECT_EQ(std::string::npos, sent.find(ESC "P"));  // device control string
    EXPECT_EQ(std::string::npos, sent.find(BEL));
    EXPECT_EQ(std::string::npos, sent.find('\x7f'));
  }
};

TEST_F(HostileTextTest, NameFieldsOfEveryFamilyReachNeitherDriftDatNorTheNextCaller) {
  for (const Family& family : Families()) {
    SCOPED_TRACE(family.name);
    // The previous family's session replaced the thought, so each round starts from the old one
    // again.
    files.Put("DRIFT.DAT", CrLfLines({"Old Author", "old one", "old two"}));
    for (const auto& [path, content] : family.files) files.Put(path, content);
    PutNode(family.dropPath);
    CallerSends({"Y", "line one\r", "line two\r"});
    EXPECT_EQ(0, RunDoor("DRIFT10.CFG /FD"));
    EXPECT_EQ("", ErrorLog());
    // The name is already stripped when it is stored, not just when it is shown.
    EXPECT_EQ(CrLfLines({kShown, "line one", "line two"}), files.Get("DRIFT.DAT"));
    // The drop file keeps the name as the BBS wrote it.
    EXPECT_NE(std::string::npos, files.Get(family.dropPath).find(kHostileFirst));

    std::string sent = NextCallerReceives();
    // Finding the shown name whole also proves that no ESC stands before its "[2J".
    EXPECT_NE(std::string::npos, sent.find("Just A Thought From " + kShown + "!")) << sent;
    ExpectNoControlSequences(sent);
  }
}

TEST_F(HostileTextTest, ThoughtFileWrittenBeforeOrByHandIsShownWithoutControls) {
  // Here the controls are in DRIFT.DAT itself, so storing can't have removed them; they must be
  // dropped on display. The sample puts them in the author line and in both text lines, DEL
  // included.
  files.Put("DRIFT.DAT",
            "Mal" ESC "[2Jory\r\n" ESC "]0;x" BEL "line\x7f one\r\n" ESC "P+q" ESC "\\two \x82\xDB\r\n");
  std::string sent = NextCallerReceives();
  EXPECT_NE(std::string::npos, sent.find("Just A Thought From Mal[2Jory!")) << sent;
  EXPECT_NE(std::string::npos, sent.find("]0;xline one"));
  EXPECT_NE(std::string::npos, sent.find("P+q\\two \x82\xDB"));  // code page 437 stays
  ExpectNoControlSequences(sent);
}

}  // namespace

}  // namespace lintel
