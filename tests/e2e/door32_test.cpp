// SPDX-License-Identifier: MIT
// driftdoor on the line DOOR32.SYS hands over: a socket the door inherits by number,
// a telnet client whose connection socat hands over, the standard streams of a "/FD"
// run when the handle is -1, and a handle that is not open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

// As Mystic writes it, for a caller on descriptor handle.
std::string Door32(const std::string& commType, int handle, const std::string& lineEnd = "\r\n") {
  std::string text;
  for (const std::string& line :
       {commType, std::to_string(handle), std::string("38400"), std::string("Mystic 1.12 A48"),
        std::string("2"), std::string("Ada Lovelace"), std::string("Countess"), std::string("20"),
        std::string("60"), std::string("1"), std::string("1")})
    text += line + lineEnd;
  return text;
}

// The written-back file, its minutes line checked apart (a minute may pass).
void ExpectWrittenBack(const NodeFolder& node, int handle) {
  std::vector<std::string> lines = node.Lines("DOOR32.SYS");
  ASSERT_EQ(11u, lines.size()) << node.Read("DOOR32.SYS");
  EXPECT_EQ("2", lines[0]);
  EXPECT_EQ(std::to_string(handle), lines[1]);
  EXPECT_EQ("Ada Lovelace", lines[5]);
  EXPECT_EQ("20", lines[7]);
  EXPECT_TRUE(lines[8] == "60" || lines[8] == "59") << lines[8];
  EXPECT_EQ("1", lines[10]);
}

class Door32Test : public testing::Test {
 protected:
  void SetUp() override { node_.WriteNodeConfig("door32.sys"); }
  NodeFolder node_;
};

TEST_F(Door32Test, ASocketPairEndInheritedAsTheHandle) {
  constexpr int kHandle = 5;
  node_.Write("DOOR32.SYS", Door32("2", kHandle, "\n"));
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
  SpawnOptions options;
  options.argv = DoorArgv({"DRIFT10.CFG"});
  options.directory = node_.Path();
  options.inherited = {{pair[1], kHandle}};
  Process door(options);
  close(pair[1]);
  Stream caller(pair[0]);
  // The socket carries telnet: the door offers to echo before anything else.
  ASSERT_TRUE(caller.WaitFor("\xff\xfb\x01\xff\xfb\x03"));
  EXPECT_EQ(0u, caller.MatchedUpTo() - 6);
  ASSERT_TRUE(LeaveThought(caller, "Handed over", "by descriptor"));
  EXPECT_TRUE(caller.WaitForEnd());
  EXPECT_EQ("exit 0", Describe(door.WaitForExit()));
  EXPECT_EQ("Ada Lovelace\r\nHanded over\r\nby descriptor\r\n", node_.Read("DRIFT.DAT"));
  ExpectWrittenBack(node_, kHandle);
}

// Comm type 1: the serial device (a pseudo-terminal standing in) the BBS left open.
TEST_F(Door32Test, ASerialDeviceInheritedAsTheHandle) {
  constexpr int kHandle = 6;
  std::string door32 = Door32("2", kHandle);
  door32[0] = '1';
  node_.Write("DOOR32.SYS", door32);
  PtyPair pty;
  SpawnOptions options;
  options.argv = DoorArgv({"DRIFT10.CFG"});
  options.directory = node_.Path();
  options.inherited = {{pty.slave, kHandle}};
  Process door(options);
  pty.CloseSlave();
  Stream caller(pty.TakeMaster());
  ASSERT_TRUE(LeaveThought(caller, "Over the", "serial line"));
  EXPECT_EQ("exit 0", Describe(door.WaitForExit()));
  EXPECT_EQ("Ada Lovelace\r\nOver the\r\nserial line\r\n", node_.Read("DRIFT.DAT"));
  std::vector<std::string> lines = node_.Lines("DOOR32.SYS");
  ASSERT_EQ(11u, lines.size());
  EXPECT_EQ("1", lines[0]);
  EXPECT_EQ("20", lines[7]);
}

TEST_F(Door32Test, HandleMinusOneWithFdMeansTheStandardStreams) {
  node_.Write("DOOR32.SYS", Door32("2", -1));
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
  ASSERT_TRUE(LeaveThought(call.Caller(), "On the", "standard streams"));
  EXPECT_TRUE(call.Caller().WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ("Ada Lovelace\r\nOn the\r\nstandard streams\r\n", node_.Read("DRIFT.DAT"));
  ExpectWrittenBack(node_, -1);
}

TEST_F(Door32Test, AHandleThatIsNotOpenEndsAtOnceWithTheError) {
  node_.Write("DOOR32.SYS", Door32("2", 7));
  int errors[2];
  ASSERT_EQ(0, pipe2(errors, O_CLOEXEC));
  SpawnOptions options;
  options.argv = DoorArgv({"DRIFT10.CFG"});
  options.directory = node_.Path();
  options.errorFd = errors[1];
  auto started = SteadyClock::now();
  Process door(options);
  close(errors[1]);
  Stream errorOutput(errors[0]);
  EXPECT_EQ("exit 0", Describe(door.WaitForExit()));
  EXPECT_LT(SteadyClock::now() - started, std::chrono::seconds(10));
  EXPECT_TRUE(errorOutput.WaitForEnd());
  EXPECT_NE(std::string::npos, errorOutput.Received().find("DOOR32.SYS: comm handle 7 is not an open socket"))
      << errorOutput.Received();
  EXPECT_EQ(0u, node_.Read("LINTEL.ERR").find("Lintel: ERROR #  52  in Line 9909  ON "))
      << node_.Read("LINTEL.ERR");
  EXPECT_EQ(Door32("2", 7), node_.Read("DOOR32.SYS"));
}

// A telnet client in tmux; socat accepts and hands the connection over as descriptor 7.
TEST_F(Door32Test, ATelnetClientWhoseSocketSocatHandsOver) {
  if (!HaveProgram("socat") || !HaveProgram("telnet") || !HaveProgram("tmux"))
    GTEST_SKIP() << "socat, telnet or tmux is not installed";
  node_.Write("DOOR32.SYS", Door32("2", 7));
  int port = FreeTcpPort();
  SpawnOptions options;
  options.argv = {
      "/usr/bin/env", "socat", "TCP-LISTEN:" + std::to_string(port) + ",reuseaddr,bind=127.0.0.1",
      std::string("EXEC:") + HAND_OVER_SOCKET_PATH + " 7 " + DRIFTDOOR_PATH + " DRIFT10.CFG,nofork"};
  options.directory = node_.Path();
  Process socat(options);
  TmuxServer tmux("door32");
  // Retried until socat listens: a refused telnet ends and the loop tries again.
  ASSERT_TRUE(
      tmux.NewSession("caller", node_.Path(),
                      "until telnet 127.0.0.1 " + std::to_string(port) + "; do sleep 0.2; done; sleep 60"));
  ASSERT_TRUE(tmux.WaitForText("caller", "Just A Thought From Old Author!")) << tmux.Screen("caller");
  ASSERT_TRUE(tmux.WaitForText("caller", "Do You Want To leave A Thought")) << tmux.Screen("caller");
  tmux.Type("caller", "y");
  ASSERT_TRUE(tmux.WaitForText("caller", "Enter Line 1")) << tmux.Screen("caller");
  tmux.Type("caller", "Over telnet", true);
  ASSERT_TRUE(tmux.WaitForText("caller", "Enter Line 2")) << tmux.Screen("caller");
  tmux.Type("caller", "handed over", true);
  ASSERT_TRUE(tmux.WaitForText("caller", "Connection closed")) << tmux.Screen("caller");
  EXPECT_EQ("exit 0", Describe(socat.WaitForExit()));
  EXPECT_EQ("Ada Lovelace\r\nOver telnet\r\nhanded over\r\n", node_.Read("DRIFT.DAT"));
  ExpectWrittenBack(node_, 7);
}

}  // namespace

}  // namespace lintel
