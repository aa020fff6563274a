// SPDX-License-Identifier: MIT
// The door among a BBS's files as a sysop keeps them: run as a second user beside the
// BBS's folders and permissions, case twins, leftovers of a killed door, a byte-order
// mark; every session a whole run of the built door on a pseudo-terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

constexpr uid_t kNobody = 65534;
const std::string kOldSfdoors = CrLf(SfdoorsLines(true));

struct FileState {
  std::string content;
  uid_t owner;
  mode_t mode;
};

FileState StateOf(const NodeFolder& node, const std::string& name) {
  struct stat st {};
  stat((node.Path() / name).c_str(), &st);
  return {node.Read(name), st.st_uid, st.st_mode & 07777};
}

// Up to the question: the caller's terminal answers the ANSI request, and the thought
// shown is the author's.
bool ReachQuestion(Stream& caller, const std::string& author) {
  return caller.WaitFor(" \x1b[6n") && (caller.Send("\x1b[1;1R"), true) &&
         caller.WaitFor("Just A Thought From " + author + "!") &&
         caller.WaitFor("Do You Want To leave A Thought [Y/N]");
}

// At the question: "y" and two lines, each when its prompt has come.
bool TypeThought(Stream& caller, const std::string& line1, const std::string& line2) {
  caller.Send("y");
  return caller.WaitFor("Enter Line 1") && caller.WaitFor("|\x1b[0m") && (caller.Send(line1 + "\r"), true) &&
         caller.WaitFor("Enter Line 2") && caller.WaitFor("|\x1b[0m") && (caller.Send(line2 + "\r"), true);
}

class DoorBbsFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to set owners and act as a second user";
  }
  // An SFDOORS.DAT node: the folder's mode, DRIFT.DAT's and SFDOORS.DAT's, all root's.
  static void MakeNode(const NodeFolder& node, mode_t folder, mode_t drift, mode_t sfdoors) {
    node.WriteNodeConfig("SFDOORS.DAT");
    node.Write("SFDOORS.DAT", kOldSfdoors);
    chmod((node.Path() / "DRIFT10.CFG").c_str(), 0644);
    chmod((node.Path() / "DRIFT.DAT").c_str(), drift);
    chmod((node.Path() / "SFDOORS.DAT").c_str(), sfdoors);
    chmod(node.Path().c_str(), folder);
  }
  NodeFolder node_;
};

// The BBS's own folder, files writable for the door's group or all: both written, in
// place, still the BBS's with their modes.
TEST_F(DoorBbsFilesTest, SecondUserWritesBackIntoTheBbsFolder) {
  MakeNode(node_, 0755, 0666, 0666);
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"}, {}, false, std::make_pair(kNobody, gid_t{kNobody}));
  ASSERT_TRUE(LeaveThought(call.Caller(), "From a second", "user account"));
  EXPECT_TRUE(call.Caller().WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  FileState drift = StateOf(node_, "DRIFT.DAT"), sfdoors = StateOf(node_, "SFDOORS.DAT");
  EXPECT_EQ("Ada Lovelace\r\nFrom a second\r\nuser account\r\n", drift.content);
  EXPECT_EQ(0u, drift.owner);
  EXPECT_EQ(0666u, drift.mode);
  std::vector<std::string> lines = SplitCrLf(sfdoors.content);
  ASSERT_EQ(32u, lines.size()) << sfdoors.content;
  EXPECT_EQ("Ada Lovelace", lines[1]);
  EXPECT_EQ(0u, sfdoors.owner);
  EXPECT_EQ(0666u, sfdoors.mode);
  EXPECT_EQ((std::vector<std::string>{"DRIFT.DAT", "DRIFT10.CFG", "SFDOORS.DAT"}), node_.Names());
}

// A file the door may not write, in a folder it may: never replaced; the write fails as
// opening it would, logged with error 70 at the writer's location.
TEST_F(DoorBbsFilesTest, FilesTheDoorMayNotWriteStayAsTheyAre) {
  struct Case {
    const char* name;
    mode_t drift, sfdoors;
    const char* logged;
    bool thoughtSaved;
  } cases[] = {
      {"read-only drop file", 0666, 0444, "Lintel: ERROR #  70  in Line 9922 ", true},
      {"another owner's thought file", 0644, 0666, "Lintel: ERROR #  70  in Line ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodeFolder node;
    MakeNode(node, 0777, c.drift, c.sfdoors);
    FileState oldDrift = StateOf(node, "DRIFT.DAT");
    PtyCall call(node, {"DRIFT10.CFG", "/FD"}, {}, false, std::make_pair(kNobody, gid_t{kNobody}));
    ASSERT_TRUE(ReachQuestion(call.Caller(), "Old Author")) << call.Caller().Received();
    ASSERT_TRUE(TypeThought(call.Caller(), "Not for", "a locked file")) << call.Caller().Received();
    EXPECT_TRUE(call.Caller().WaitForEnd());
    EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
    std::string log = node.Read("LINTEL.ERR");
    EXPECT_EQ(c.logged, log.substr(0, std::string(c.logged).size())) << log;
    EXPECT_EQ(kOldSfdoors, node.Read("SFDOORS.DAT"));  // never written back after a failure
    FileState drift = StateOf(node, "DRIFT.DAT");
    EXPECT_EQ(c.thoughtSaved ? "Ada Lovelace\r\nNot for\r\na locked file\r\n" : oldDrift.content,
              drift.content);
    EXPECT_EQ(0u, drift.owner);
    EXPECT_EQ(c.drift, drift.mode);
    EXPECT_EQ(0u, StateOf(node, "SFDOORS.DAT").owner);
    EXPECT_EQ(c.sfdoors, StateOf(node, "SFDOORS.DAT").mode);
    EXPECT_EQ((std::vector<std::string>{"DRIFT.DAT", "DRIFT10.CFG", "LINTEL.ERR", "SFDOORS.DAT"}),
              node.Names());
  }
}

// Drift.dat beside DRIFT.DAT, and a config naming bbs/sfdoors.dat beside a stale
// bbs/SFDOORS.DAT: the new thought goes where the next caller reads, and the drop file
// read is the one written back. Leftover temporaries of a killed door are gone after
// the run, though it wrote neither file in their folders.
TEST_F(DoorBbsFilesTest, CaseTwinsAndLeftoversOfAKilledDoor) {
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string deadPid = std::to_string(dead);
  fs::create_directory(node_.Path() / "bbs");
  node_.Write("Drift.dat", "Mixed Case\r\nthe file read\r\nand written\r\n");
  node_.Write("bbs/sfdoors.dat", kOldSfdoors);
  node_.Write("bbs/SFDOORS.DAT", "stale\r\n");
  node_.WriteNodeConfig((node_.Path() / "bbs/sfdoors.dat").string());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round == 1) {  // as a door killed in either write leaves them
      node_.Write(".DRIFT.DAT." + deadPid + ".0.tmp", "half");
      node_.Write("bbs/.SFDOORS.DAT." + deadPid + ".3.tmp", "half");
    }
    PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
    ASSERT_TRUE(ReachQuestion(call.Caller(), round == 0 ? "Mixed Case" : "Ada Lovelace"))
        << call.Caller().Received();
    if (round == 0) {
      ASSERT_TRUE(TypeThought(call.Caller(), "Seen by", "the next caller"));
    } else {
      call.Caller().Send("\r");  // Enter declines: neither file is written
    }
    EXPECT_TRUE(call.Caller().WaitForEnd());
    EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  }
  EXPECT_EQ("Ada Lovelace\r\nSeen by\r\nthe next caller\r\n", node_.Read("Drift.dat"));
  EXPECT_EQ(std::string(kOldThought), node_.Read("DRIFT.DAT"));
  EXPECT_EQ("stale\r\n", node_.Read("bbs/SFDOORS.DAT"));
  EXPECT_EQ(32u, SplitCrLf(node_.Read("bbs/sfdoors.dat")).size());
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(node_.Path() / "bbs")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"SFDOORS.DAT", "sfdoors.dat"}), names);
  EXPECT_EQ((std::vector<std::string>{"DRIFT.DAT", "DRIFT10.CFG", "Drift.dat", "bbs"}), node_.Names());
}

}  // namespace

namespace {

// A DOOR.SYS an editor saved with a byte-order mark: its COM port still reads, so the
// caller on the line is served as a remote caller.
TEST(DoorByteOrderMarkTest, DoorSysWithAMarkStillNamesTheComPort) {
  NodeFolder node;
  node.WriteNodeConfig("DOOR.SYS");
  node.Write("DOOR.SYS",
             "\xEF\xBB\xBF" + CrLf({"COM1:",      "2400",     "8",        "1",      "19200",
                                    "Y",          "Y",        "N",        "Y",      "ADA LOVELACE",
                                    "Dayton, OH", "555-1212", "555-3434", "SECRET", "110",
                                    "12",         "01/31/93", "2700",     "30",     "GR"}));
  PtyCall call(node, {"DRIFT10.CFG", "/FD"});
  ASSERT_TRUE(LeaveThought(call.Caller(), "Marked", "drop file"));
  EXPECT_TRUE(call.Caller().WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ("ADA LOVELACE\r\nMarked\r\ndrop file\r\n", node.Read("DRIFT.DAT"));
}

}  // namespace

}  // namespace lintel
