// SPDX-License-Identifier: MIT
// Whole remote sessions from each family's drop file: start-up picks the reader by the
// file's name, session end writes the family back (or leaves it as the BBS wrote it).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/pcboard_record_builder.h"
#include "support/drop_file_lines.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

using FileMap = std::map<std::string, std::string>;

// Puts the line end after every line, the last one included. Callers pass "\n" for drop files that
// are to arrive with bare line feeds.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

const std::string kDoorSys = Lines(UserinfoNodeDoorSys());
const std::string kUserinfoDat = Lines(JaneCallerUserinfo());
// One line holds the whole record; the caller's name is read from it as JOHN DOE, without the
// leading A.
const std::string kGtuserBbs = "A JOHN DOE 555-1212 2400 ANSI 12-20-93 60 45 10:21\r\n";

class DropFileSessionTest : public SessionTest {
 protected:
  DropFileSessionTest() { files.Put("DRIFT.DAT", CrLfLines({"Jane Doe", "one", "two"})); }
  // The node's configuration naming the drop file, with any further lines; the caller's
  // terminal will answer the door's check for ANSI and then leave every question unanswered.
  void Configure(const std::string& dropFile, const std::string& moreLines = "") {
    files.Put("DRIFT10.CFG", CrLfLines({dropFile, "Harbor BBS", "Sam", "Sysop"}) + moreLines);
    // The reply is set relative to Now(), because the loops below run several sessions and the
    // clock has moved on by the time a later one starts.
    line.Arrive(Now() + 500, "\x1b[1;1R");
  }
};

TEST_F(DropFileSessionTest, EveryFamilyIsReadAtStartAndWrittenBackAtTheEnd) {
  // These three files are laid out for every case, not only the PCBoard ones. In the other cases
  // they are bystanders that show whether a session touches files that are not its own.
  const std::string pcboardNode[][2] = {
      {"C:\\PCB\\PCBOARD.SYS", SamplePcboardSys().Bytes()},
      {"C:\\PCB\\PCBOARD.DAT", SamplePcboardDat()},
      {"C:\\PCB\\MAIN\\USERS", SampleUsersRecord(1).Bytes() + SampleUsersRecord(2).Bytes()}};
  // The PCBOARD.SYS case lists no files, since the shared set above already has its drop file. In
  // the USERINFO.DAT case a DOOR.SYS lies alongside and has to survive unchanged.
  struct Case {
    const char* dropFile;
    FileMap files;
    DropFileKind kind;
    bool writtenBack;
    const char* callerName;
    int port;  // the COM port the session opened
  } cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", {}, DropFileKind::kPcboardSys, true, "JOHN Q PUBLIC", 2},
      {"C:\\PCB\\USERS.SYS",
       {{"C:\\PCB\\USERS.SYS", SampleUsersSys().Bytes()}},
       DropFileKind::kUsersSys,
       true,
       "JANE DOE",
       2},
      {"C:\\BBS\\DOOR.SYS",
       {{"C:\\BBS\\DOOR.SYS", kDoorSys}},
       DropFileKind::kDoorSys,
       true,
       "Door Sys Name",
       1},
      {"C:\\WC\\CALLINFO.BBS",
       {{"C:\\WC\\CALLINFO.BBS", Lines(JoeCallerCallinfo())}},
       DropFileKind::kCallinfoBbs,
       true,
       "JOE CALLER",
       2},
      {"/bbs/temp1/chain.txt",
       {{"/bbs/temp1/chain.txt",
         Lines({"12",         "joe",       "Joe Caller",   "",           "25",      "M",    "1234.50",
                "12/20/93",   "80",        "25",           "50",         "0",       "0",    "1",
                "1",          "3599.00",   "/bbs/gfiles/", "/bbs/data/", "log.txt", "2400", "1",
                "Harbor BBS", "Sam Sysop", "37800",        "0",          "0",       "0",    "0",
                "0"},
               "\n")}},
       DropFileKind::kChainTxt,
       false,
       "Joe Caller",
       1},
      {"C:\\RA\\DORINFO1.DEF",
       {{"C:\\RA\\DORINFO1.DEF", Lines({"Harbor BBS", "Sam", "Sysop", "COM1", "2400 BAUD,N,8,1", "0", "JOE",
                                        "CALLER", "Springfield, il", "1", "10", "25", "-1"})}},
       DropFileKind::kDorinfo,
       true,
       "JOE CALLER",
       1},
      {"C:\\SF\\SFDOORS.DAT",
       {{"C:\\SF\\SFDOORS.DAT",
         Lines({"57",     "JOE CALLER", "SECRET", "JOE",    "2400",  "2",      "45",           "1234",
                "kept9",  "true",       "50",     "3",      "4",     "60",     "34500",        "-7",
                "kept17", "kept18",     "kept19", "kept20", "FALSE", "kept22", "kept23",       "3",
                "99",     "2",          "1000",   "100",    "300",   "400",    "217-555-1212", "Springfield",
                "last"})}},
       DropFileKind::kSfdoorsDat,
       true,
       "JOE CALLER",
       2},
      {"C:\\BBS\\USERINFO.DAT",
       {{"C:\\BBS\\DOOR.SYS", kDoorSys}, {"C:\\BBS\\USERINFO.DAT", kUserinfoDat}},
       DropFileKind::kUserinfoDat,
       true,
       "Jane Caller",
       1},
      {"C:\\GT\\GTUSER.BBS",
       {{"C:\\GT\\GTUSER.BBS", kGtuserBbs}},
       DropFileKind::kGtuserBbs,
       false,
       "JOHN DOE",
       1},
      {"/tribbs/node1/TRIBBS.SYS",
       {{"/tribbs/node1/TRIBBS.SYS",
         Lines({"57", "Joe Caller", "SECRET", "50", "N", "Y", "45", "217-555-1212", "Springfield, il",
                "05/12/70", "2", "1", "2400", "0", "kept", "Y", "Harbor BBS", "Sam Sysop"})}},
       DropFileKind::kTribbsSys,
       true,
       "Joe Caller",
       1},
      {"/sbbs/node1/door32.sys",
       {{"/sbbs/node1/door32.sys", Lines({"2", "9", "38400", "Synchronet 3.19c", "15", "Ada Lovelace",
                                          "Countess", "50", "45", "1", "1"},
                                         "\n")}},
       DropFileKind::kDoor32Sys,
       true,
       "Ada Lovelace",
       0},  // no COM port: the line is handed over
  };
  // Taken by reference and not const, because the shared files are added to the case's own map.
  // emplace leaves a path that is already there alone, so a case's own content wins.
  for (Case& c : cases) {
    SCOPED_TRACE(c.dropFile);
    for (const auto& [path, content] : pcboardNode) c.files.emplace(path, content);
    // Every file is put back to its starting content, so nothing an earlier case wrote can reach
    // this one.
    for (const auto& [path, content] : c.files) files.Put(path, content);
    Configure(c.dropFile);
    EXPECT_EQ(0, RunDoor("DRIFT10.CFG"));
    EXPECT_EQ(c.kind, Caller.DropFileKind);
    EXPECT_EQ(c.callerName, Caller.UserFullName);
    EXPECT_EQ(c.port, line.LastPort());
    EXPECT_EQ(3, line.LastFlowControl());  // XON/XOFF and RTS/CTS
    EXPECT_EQ("", ErrorLog());
    EXPECT_FALSE(ScreenShows("Error writing System File!!"));
    // The drop file is rewritten; a text family's other files are left alone.
    for (const auto& [path, content] : c.files) {
      // Compares whole contents, line ends included. door32.sys starts with bare line feeds and is
      // written back with CR LF, so it counts as changed even when its values stay the same;
      // chain.txt must remain byte for byte as it was.
      bool changed = files.Get(path) != content;
      if (path == c.dropFile) {
        EXPECT_EQ(c.writtenBack, changed);
      } else if (!IsPcboardFamily(c.kind)) {
        // For a kind that IsPcboardFamily accepts, the neighbouring files are not checked either
        // way.
        EXPECT_FALSE(changed) << path;
      }
    }
  }
}

// Lines 5 and 6 of a GTUSER.BBS node's configuration: COM port and node, 1 when missing.
TEST_F(DropFileSessionTest, GtuserNodeLinesGiveThePortAndNode) {
  // A number is read from the start of the line: " 2 " gives 2 and "12x" gives 12. Values below 1
  // fall back to 1, as "0" and "-4" show, and "7" with no line after it gives port 7 and node 1.
  struct Case {
    const char* lines56;
    int16_t port, node;
  } cases[] = {
      {"", 1, 1}, {"3\r\n2\r\n", 3, 2}, {"7\r\n", 7, 1}, {"0\r\n-4\r\n", 1, 1}, {" 2 \r\n12x\r\n", 2, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines56);
    files.Put("C:\\GT\\GTUSER.BBS", kGtuserBbs);
    Configure("C:\\GT\\GTUSER.BBS", c.lines56);
    EXPECT_EQ(0, RunDoor("DRIFT10.CFG"));
    EXPECT_EQ(c.port, Caller.ComPort);
    EXPECT_EQ(c.node, Caller.NodeNumber);
    // The port must be the one really opened, not merely the one noted in the caller's record.
    EXPECT_EQ(c.port, line.LastPort());
  }
}

TEST_F(DropFileSessionTest, MissingFossilDriverEndsTheSessionBeforeTheDoor) {
  // The round with the driver present is the control: it shows that the greeting is seen when the
  // door does run, so its absence in the second round means something.
  for (bool present : {true, false}) {
    SCOPED_TRACE(present);
    files.Put("C:\\BBS\\DOOR.SYS", kDoorSys);
    Configure("C:\\BBS\\DOOR.SYS");
    line.SetFossilPresent(present);
    // A fresh watcher for each round, so that a text seen in the first cannot count in the second.
    ScreenWatcher watch;
    screen.Attach(&watch);
    watch.Watch("Fossil driver not initialized!");
    watch.Watch("Just A Thought From Jane Doe!");
    // /FD asks for the FOSSIL driver, and the line must be opened that way in both rounds, even
    // when no driver answers.
    EXPECT_EQ(0, RunDoor("DRIFT10.CFG /FD"));
    EXPECT_TRUE(line.LastFossil());
    EXPECT_EQ(!present, watch.Saw("Fossil driver not initialized!"));
    EXPECT_EQ(present, watch.Saw("Just A Thought From Jane Doe!"));
    EXPECT_NE(kDoorSys, files.Get("C:\\BBS\\DOOR.SYS"));  // written back either way
    // The local watcher ends with this round, so the fixture's own is attached again first;
    // otherwise the screen would be left with a pointer to a destroyed object. The checks above
    // are EXPECTs, which do not return early, so a failed one cannot skip this step.
    screen.Attach(&screenWatch);
  }
}

}  // namespace

}  // namespace lintel
