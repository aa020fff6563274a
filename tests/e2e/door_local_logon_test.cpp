// A BBS runs the door with "/FD" for a local logon (the sysop at the node's own terminal):
// the drop file says local, so the standard streams are the sysop's screen and keyboard,
// as in a local run. Drop files of several families in an 80x25 tmux pane; and the same
// run with standard streams that are no terminal, which must say why and end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;

struct LocalLogon {
  const char* family;
  std::string fileName;
  std::vector<std::string> lines;
};

std::vector<LocalLogon> LocalLogons() {
  std::vector<std::string> sfdoors = SfdoorsLines(true);
  sfdoors[4] = "0";  // speed 0: a local logon
  return {
      {"SFDOORS.DAT", "SFDOORS.DAT", sfdoors},
      {"DOOR.SYS",
       "DOOR.SYS",
       {"COM0:",
        "0",
        "8",
        "1",
        "19200",
        "Y",
        "Y",
        "Y",
        "Y",
        "ADA LOVELACE",
        "Dayton, OH",
        "555-1212",
        "555-3434",
        "SECRET",
        "110",
        "12",
        "01/31/93",
        "2700",
        "45",
        "GR",
        "24",
        "N",
        "1,2,3",
        "7",
        "12/31/99",
        "42",
        "Z",
        "5",
        "6",
        "100",
        "9999",
        "04/01/60",
        "C:\\BBS\\MAIN",
        "C:\\BBS\\GEN",
        "Milo Tremaine",
        "Countess",
        "00:00",
        "Y",
        "Y",
        "N",
        "7",
        "0",
        "01/30/93",
        "10:00",
        "10:00",
        "100",
        "0",
        "500",
        "600",
        "A comment",
        "3",
        "2"}},
      {"DORINFOx.DEF",
       "DORINFO1.DEF",
       {"Harbor Light BBS", "MILO", "TREMAINE", "COM0", "0 BAUD,N,8,1", "0", "ADA", "LOVELACE", "Dayton, OH",
        "1", "30", "45", "1"}},
      {"CALLINFO.BBS",
       "CALLINFO.BBS",
       {"ADA LOVELACE",
        "5",
        "Dayton, OH",
        "30",
        "45",
        "COLOR",
        "SECRET",
        "12",
        "3",
        "0",
        "10:00 01/01/93",
        "1",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0"}},
  };
}

class DoorLocalLogonTest : public testing::Test {
 protected:
  void WriteNode(const LocalLogon& logon) {
    node_.WriteNodeConfig(logon.fileName);
    node_.Write(logon.fileName, CrLf(logon.lines));
  }
  NodeFolder node_;
};

TEST_F(DoorLocalLogonTest, StandardStreamsAreTheSysopsTerminal) {
  if (!HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  for (const LocalLogon& logon : LocalLogons()) {
    SCOPED_TRACE(logon.family);
    node_.Write("DRIFT.DAT", kOldThought);
    WriteNode(logon);
    TmuxServer tmux("drift-local");
    ASSERT_TRUE(tmux.NewSession("door", node_.Path(), "/bin/sh"));
    // The quotes split the marker, so the typed line itself never matches it.
    tmux.Type("door",
              "unset LINTEL_CONSOLE; stty -a >before.txt; " + ShellQuoted(DRIFTDOOR_PATH) +
                  " DRIFT10.CFG /FD; echo rc=$?; stty -a >after.txt; echo EN''D",
              true);
    ASSERT_TRUE(tmux.WaitForText("door", "Just A Thought From Old Author!")) << tmux.Screen("door");
    EXPECT_EQ("1\n", tmux.Run({"display-message", "-p", "-t", "door", "#{alternate_on}"}));
    bool leaves = logon.fileName == "SFDOORS.DAT";
    if (leaves) {
      tmux.Type("door", "y");
      ASSERT_TRUE(tmux.WaitForText("door", "Enter Line 1 Of Your Thought"));
      tmux.Type("door", "typed at the node", true);
      ASSERT_TRUE(tmux.WaitForText("door", "Enter Line 2 Of Your Thought"));
      tmux.Type("door", "by the sysop", true);
    } else {
      tmux.Type("door", "n");
    }
    ASSERT_TRUE(tmux.WaitFor("door", [](const std::string& s) {
      return s.find("\nEND\n") != std::string::npos;
    })) << tmux.Screen("door");
    EXPECT_NE(std::string::npos, tmux.Screen("door").find("rc=0\n")) << tmux.Screen("door");
    EXPECT_EQ("0\n", tmux.Run({"display-message", "-p", "-t", "door", "#{alternate_on}"}));
    EXPECT_EQ(node_.Read("before.txt"), node_.Read("after.txt"));
    EXPECT_EQ(leaves ? "Ada Lovelace\r\ntyped at the node\r\nby the sysop\r\n" : std::string(kOldThought),
              node_.Read("DRIFT.DAT"));
    // Written back whole, the drop file keeps its lines.
    EXPECT_EQ(logon.lines.size(), node_.Lines(logon.fileName).size()) << node_.Read(logon.fileName);
    fs::remove(node_.Path() / logon.fileName);
  }
}

// Under a BBS that gives the door no terminal, a local logon has nowhere to show the
// screen: the reason goes to standard error (no caller is on the line), then the door ends
// as for a configuration error, leaving the drop file as it was.
TEST_F(DoorLocalLogonTest, NoTerminalSaysWhyAndEnds) {
  const LocalLogon logon = LocalLogons()[0];
  WriteNode(logon);
  std::string dropFile = node_.Read(logon.fileName);
  int output[2], errors[2];
  ASSERT_EQ(0, pipe2(output, O_CLOEXEC));
  ASSERT_EQ(0, pipe2(errors, O_CLOEXEC));
  SpawnOptions options;
  options.argv = DoorArgv({"DRIFT10.CFG", "/FD"});
  options.directory = node_.Path();
  options.outputFd = output[1];
  options.errorFd = errors[1];
  Process door(options);
  close(output[1]);
  close(errors[1]);
  Stream out(output[0]), err(errors[0]);
  EXPECT_EQ("exit 0", Describe(door.WaitForExit()));
  EXPECT_TRUE(err.WaitForEnd());
  EXPECT_TRUE(out.WaitForEnd());
  EXPECT_EQ("", out.Received());
  EXPECT_NE(std::string::npos, err.Received().find("local logon")) << err.Received();
  EXPECT_NE(std::string::npos, err.Received().find("not a terminal")) << err.Received();
  EXPECT_EQ(dropFile, node_.Read(logon.fileName));
  EXPECT_EQ(kOldThought, node_.Read("DRIFT.DAT"));
}

}  // namespace
