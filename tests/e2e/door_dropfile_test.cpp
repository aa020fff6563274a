// SPDX-License-Identifier: MIT
// Drop files as real BBS packages write them, through a whole session on a pseudo-terminal
// and back: DOOR.SYS from a node configured by driftcfg, DOOR.SYS with a byte-order mark
// and lines past its table, DORINFO1.DEF with LF line ends; a caller's name with escape
// bytes as the next caller receives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "dropfiles/text_rules.h"
#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// "HH:MM" of `minutes` before now, as a BBS writes the logon time of a caller who has
// spent a while on the board before opening the door.
std::string ClockTextMinutesAgo(int minutes) {
  int at = (MinutesNow() - minutes + 1440) % 1440;
  return TwoDigits(at / 60) + ":" + TwoDigits(at % 60);
}

// Each written line against the expected one; `timeLine` (0-based) holds the minutes left,
// which must be `startLeft` less the minutes spent in the door (text before it: prefix).
void ExpectWrittenBack(const std::vector<std::string>& expected, const std::vector<std::string>& written,
                       size_t timeLine, int startLeft, int startMinute, const std::string& prefix = "") {
  ASSERT_EQ(expected.size(), written.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    if (i != timeLine) {
      EXPECT_EQ(expected[i], written[i]) << "line " << i + 1;
    }
  }
  int elapsed = (MinutesNow() - startMinute + 1440) % 1440;
  const std::string& time = written[timeLine];
  ASSERT_EQ(0u, time.find(prefix)) << time;
  int left = std::atoi(time.c_str() + prefix.size());
  EXPECT_EQ(prefix + std::to_string(left), time);
  EXPECT_LE(startLeft - elapsed, left);
  EXPECT_GE(startLeft, left);
}

// driftcfg fed its answers on a pipe, in the node folder; its exit status.
int RunDriftcfg(const NodeFolder& node, const std::string& answers) {
  int input[2];
  if (pipe2(input, O_CLOEXEC) != 0) return -1;
  SpawnOptions options;
  options.argv = {DRIFTCFG_PATH};
  options.directory = node.Path();
  options.inputFd = input[0];
  Process driftcfg(options);
  close(input[0]);
  Stream(input[1]).Send(answers);  // closed at once: driftcfg reads to the end
  std::optional<int> status = driftcfg.WaitForExit();
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// A 52-line DOOR.SYS of a caller on COM1 with 30 minutes left, logged on 12 minutes ago.
std::vector<std::string> DoorSysLines() {
  return {"COM1:",
          "2400",
          "8",
          "1",
          "19200",
          "Y",
          "y",
          "N",
          "Y",
          "ADA LOVELACE",
          "Dayton, OH",
          "555-1212",
          "555-3434",
          "SECRET",
          "110",
          " 012",
          "01/31/93",
          "2700",
          "30",
          "GR",
          "024",
          "N",
          "1,2,3",
          "  7",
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
          ClockTextMinutesAgo(12),
          "10:00",
          "100",
          "0",
          "500",
          "600",
          "A comment",
          "3",
          "2"};
}

// Those lines as the door writes them back.
std::vector<std::string> DoorSysWrittenBack(std::vector<std::string> expected) {
  expected[6] = "N";          // only an upper-case Y counts
  expected[15] = "12";        // numbers are written as numbers
  expected[16] = "01-31-93";  // the date with minus signs
  expected[20] = "24";
  expected[23] = "7";
  return expected;
}

TEST(DoorDropFileTest, DoorSysFromDriftcfgNodeRoundTrips) {
  NodeFolder node;
  ASSERT_EQ(0, RunDriftcfg(node, "\nDOOR.SYS\nHarbor Light\nMilo\nTremaine\nn\n"));
  ASSERT_EQ("DOOR.SYS\r\nHarbor Light\r\nMilo\r\nTremaine\r\n", node.Read("DRIFT10.CFG"));

  const std::vector<std::string> kRead = DoorSysLines();
  node.Write("DOOR.SYS", CrLf(kRead));
  std::vector<std::string> expected = DoorSysWrittenBack(kRead);

  int startMinute = MinutesNow();
  PtyCall call(node, {"DRIFT10.CFG", "/FD"});
  ASSERT_TRUE(LeaveThought(call.Caller(), "Door sys line", "and another"));
  EXPECT_TRUE(call.Caller().WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ("ADA LOVELACE\r\nDoor sys line\r\nand another\r\n", node.Read("DRIFT.DAT"));
  // Line 19: the minutes left at the start less those spent in the door, not since logon.
  ExpectWrittenBack(expected, node.Lines("DOOR.SYS"), 18, 30, startMinute);
}

TEST(DoorDropFileTest, DoorSysWithByteOrderMarkAndLinesPast52RoundTrips) {
  NodeFolder node;
  node.WriteNodeConfig("DOOR.SYS");
  const std::vector<std::string> kPast52 = {"  Countess of Lovelace ", "", "C:\\BBS\\DL"};
  const std::vector<std::string> kRead = DoorSysLines();
  std::string file(kByteOrderMark);  // as some editors save it, with LF line ends
  for (const std::string& line : kRead) file += line + "\n";
  for (const std::string& line : kPast52) file += line + "\n";
  node.Write("DOOR.SYS", file);
  std::vector<std::string> expected = DoorSysWrittenBack(kRead);
  expected.insert(expected.end(), kPast52.begin(), kPast52.end());

  int startMinute = MinutesNow();
  PtyCall call(node, {"DRIFT10.CFG", "/FD"});
  ASSERT_TRUE(LeaveThought(call.Caller(), "Marked line", "and more"));  // a remote caller
  EXPECT_TRUE(call.Caller().WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ("ADA LOVELACE\r\nMarked line\r\nand more\r\n", node.Read("DRIFT.DAT"));
  std::string written = node.Read("DOOR.SYS");
  ASSERT_EQ(0u, written.find(kByteOrderMark));
  ExpectWrittenBack(expected, SplitCrLf(written.substr(kByteOrderMark.size())), 18, 30, startMinute);
}

TEST(DoorDropFileTest, EscapeBytesInANameNeverReachTheNextCaller) {
  NodeFolder node;
  node.WriteNodeConfig("SFDOORS.DAT");
  std::vector<std::string> lines = SfdoorsLines(true);
  lines[1] = "Eve\x1b]0;owned\x07\x1b[2J Hacker";  // as registered on the BBS
  node.Write("SFDOORS.DAT", CrLf(lines));
  {
    PtyCall call(node, {"DRIFT10.CFG", "/FD"});
    ASSERT_TRUE(LeaveThought(call.Caller(), "hello", "there"));
    EXPECT_TRUE(call.Caller().WaitForEnd());
    EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  }
  EXPECT_EQ("Eve]0;owned[2J Hacker\r\nhello\r\nthere\r\n", node.Read("DRIFT.DAT"));
  EXPECT_EQ(lines[1], node.Lines("SFDOORS.DAT")[1]);  // the BBS's file keeps it

  node.Write("SFDOORS.DAT", CrLf(SfdoorsLines(true)));
  PtyCall next(node, {"DRIFT10.CFG", "/FD"});
  Stream& caller = next.Caller();
  ASSERT_TRUE(caller.WaitFor(" \x1b[6n"));
  caller.Send("\x1b[1;1R");
  ASSERT_TRUE(caller.WaitFor("Do You Want To leave A Thought")) << caller.Received();
  caller.Send("n");
  EXPECT_TRUE(caller.WaitForEnd());
  EXPECT_EQ("exit 0", Describe(next.Door().WaitForExit()));
  const std::string& received = caller.Received();
  EXPECT_NE(std::string::npos, received.find("Just A Thought From Eve]0;owned[2J Hacker!")) << received;
  EXPECT_EQ(std::string::npos, received.find("\x1b]"));
  EXPECT_EQ(std::string::npos, received.find('\x07'));
}

TEST(DoorDropFileTest, DorinfoWithLfLineEndsRoundTrips) {
  NodeFolder node;
  node.WriteNodeConfig("DORINFO1.DEF");
  const std::vector<std::string> kRead = {"  Harbor Light BBS ",
                                          "MILO",
                                          "TREMAINE",
                                          "COM1",
                                          "2400 BAUD,N,8,1",
                                          "0",
                                          "ADA",
                                          "LOVELACE",
                                          "Dayton, OH",
                                          "1",
                                          "30",
                                          "25",
                                          "1"};
  std::string lfFile;
  for (const std::string& line : kRead) lfFile += line + "\n";
  node.Write("DORINFO1.DEF", lfFile);
  const std::string lfThought = "Old Author\nold line one\nold line two\n";  // edited on Linux
  node.Write("DRIFT.DAT", lfThought);
  std::vector<std::string> expected = kRead;
  expected[0] = "Harbor Light BBS";
  expected[10] = " 30";  // the security level with its leading blank

  int startMinute = MinutesNow();
  PtyCall call(node, {"DRIFT10.CFG", "/FD"});
  Stream& caller = call.Caller();
  ASSERT_TRUE(caller.WaitFor(" \x1b[6n"));
  caller.Send("\x1b[1;1R");
  // Graphics code 1: the coloured screen; the thought read from its LF lines.
  ASSERT_TRUE(caller.WaitFor("\x1b[10;24f\x1b[0;36;40mJust A Thought From Old Author!\x1b[0m"))
      << caller.Received();
  ASSERT_TRUE(caller.WaitFor("Do You Want To leave A Thought"));
  caller.Send("\r");  // Enter declines
  EXPECT_TRUE(caller.WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ(lfThought, node.Read("DRIFT.DAT"));
  ExpectWrittenBack(expected, node.Lines("DORINFO1.DEF"), 11, 25, startMinute, " ");
}

}  // namespace

}  // namespace lintel
