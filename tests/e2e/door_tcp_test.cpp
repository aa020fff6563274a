// SPDX-License-Identifier: MIT
// driftdoor with callers over TCP: through socat as a sysop sets it up, and on a bare
// socket as inetd hands one over, with and without telnet decoding.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;
using namespace std::string_literals;

constexpr std::string_view kRequest = " \x1b[6n";
constexpr std::string_view kAnsiReply = "\x1b[1;1R";
constexpr std::string_view kQuestion = "\xBA Do You Want To leave A Thought [Y/N] \xBA";
constexpr std::string_view kPrompt = "\x1b[6;1f|\x1b[0m";  // the bar before each line, no colour

class DoorTcpTest : public testing::Test {
 protected:
  void SetUp() override {
    node_.WriteNodeConfig("SFDOORS.DAT");
    node_.Write("SFDOORS.DAT", CrLf(SfdoorsLines(false)));
  }
  NodeFolder node_;
};

// socat forking the door for each connection: two callers in a row, the second reads
// the thought the first one left.
TEST_F(DoorTcpTest, CallersThroughSocatMeetEachOthersThoughts) {
  if (!HaveProgram("socat")) GTEST_SKIP() << "socat is not installed";
  int port = FreeTcpPort();
  int logPipe[2];
  ASSERT_EQ(0, pipe2(logPipe, O_CLOEXEC));
  SpawnOptions options;
  options.argv = {"/usr/bin/env",
                  "socat",
                  "-d",
                  "-d",
                  "-d",
                  "TCP-LISTEN:" + std::to_string(port) + ",reuseaddr,fork,bind=127.0.0.1",
                  std::string("EXEC:") + DRIFTDOOR_PATH + " DRIFT10.CFG /FD"};
  options.directory = node_.Path();
  options.errorFd = logPipe[1];
  Process socat(options);
  close(logPipe[1]);
  Stream log(logPipe[0]);

  {
    Stream first(ConnectTcp(port));
    ASSERT_GE(first.Fd(), 0);
    ASSERT_TRUE(LeaveThought(first, "Hello over the wire", "from the first caller"));
    EXPECT_TRUE(first.WaitFor("Thank Your For Using"));
    EXPECT_TRUE(first.WaitForEnd());
    // The door's own end, as socat reports it when it reaps the door.
    ASSERT_TRUE(log.WaitFor("exited with status ")) << log.Received();
    EXPECT_EQ('0', log.Received()[log.MatchedUpTo()]) << log.Received();
  }
  EXPECT_EQ("Ada Lovelace\r\nHello over the wire\r\nfrom the first caller\r\n", node_.Read("DRIFT.DAT"));

  Stream second(ConnectTcp(port));
  ASSERT_GE(second.Fd(), 0);
  ASSERT_TRUE(second.WaitFor(kRequest));
  second.Send(kAnsiReply);
  ASSERT_TRUE(second.WaitFor("\x1b[10;23fJust A Thought From Ada Lovelace!\x1b[0m")) << second.Received();
  EXPECT_TRUE(second.WaitFor("\x1b[13;30fHello over the wire\x1b[0m"));
  ASSERT_TRUE(second.WaitFor(kQuestion));
  second.Send("N");
  EXPECT_TRUE(second.WaitForEnd());
  EXPECT_EQ("Ada Lovelace\r\nHello over the wire\r\nfrom the first caller\r\n", node_.Read("DRIFT.DAT"));
  std::vector<std::string> written = node_.Lines("SFDOORS.DAT");
  ASSERT_EQ(32u, written.size());
  EXPECT_EQ("Ada Lovelace", written[1]);
}

// The caller's connection drops in the middle of line 2: the carrier-lost end.
TEST_F(DoorTcpTest, DroppedConnectionKeepsTheOldThought) {
  SocketCall call(node_, {"DRIFT10.CFG", "/FD"});
  ASSERT_TRUE(call.Connected());
  Stream& caller = call.Caller();
  ASSERT_TRUE(caller.WaitFor(kRequest));
  caller.Send(kAnsiReply);
  ASSERT_TRUE(caller.WaitFor(kQuestion));
  caller.Send("Y");
  ASSERT_TRUE(caller.WaitFor(kPrompt));
  caller.Send("first\r");
  ASSERT_TRUE(caller.WaitFor("Enter Line 2"));
  ASSERT_TRUE(caller.WaitFor(kPrompt));
  caller.Send("seco");
  ASSERT_TRUE(caller.WaitFor("o\x1b[0m"));
  auto dropped = SteadyClock::now();
  call.HangUp();
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_LT(SteadyClock::now() - dropped, std::chrono::seconds(5));
  EXPECT_EQ("", WithoutTraceLines(call.ErrorOutput()));
  EXPECT_EQ(kOldThought, node_.Read("DRIFT.DAT"));
  std::vector<std::string> written = node_.Lines("SFDOORS.DAT");
  ASSERT_EQ(32u, written.size());
  EXPECT_GE(45, std::atoi(written[6].c_str()));
  EXPECT_LE(44, std::atoi(written[6].c_str()));
}

// A telnet client on a bare socket: the door offers to echo and to suppress go-ahead,
// and the client's negotiation, window sizes and telnet line ends never type a letter.
TEST_F(DoorTcpTest, TelnetCommandsNeverReachTheAnswer) {
  SocketCall call(node_, {"DRIFT10.CFG", "/FD"}, {{"LINTEL_TELNET", "1"}});
  ASSERT_TRUE(call.Connected());
  Stream& caller = call.Caller();
  ASSERT_TRUE(caller.WaitFor(kRequest));
  EXPECT_EQ(0u, caller.Received().find("\xff\xfb\x01\xff\xfb\x03")) << caller.Received();
  caller.Send("\xff\xfd\x01\xff\xfd\x03\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"s);
  caller.Send(kAnsiReply);
  ASSERT_TRUE(caller.WaitFor(kQuestion));
  caller.Send("y");
  ASSERT_TRUE(caller.WaitFor(kPrompt));
  // Line 1: a command split over two writes, a window-size report whose 80 is a "P",
  // and CR NUL for Enter.
  caller.Send("ab\xff");
  ASSERT_TRUE(caller.WaitFor("b\x1b[0m"));
  caller.Send(
      "\xfd\x01"
      "cd\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"
      "ef\r\0"s);
  ASSERT_TRUE(caller.WaitFor("Enter Line 2"));
  ASSERT_TRUE(caller.WaitFor(kPrompt));
  // Line 2: WILL, a window of 100 x 40 ("d" and "("), an escaped 255 and CR LF.
  caller.Send(
      "gh\xff\xfb\x1f"
      "i\xff\xfa\x1f\x00\x64\x00\x28\xff\xf0"
      "jk\xff\xffl\r\n"s);
  ASSERT_TRUE(caller.WaitFor("Your Message Is Being Saved!"));
  EXPECT_TRUE(caller.WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ("", WithoutTraceLines(call.ErrorOutput()));
  EXPECT_EQ("Ada Lovelace\r\nabcdef\r\nghijkl\r\n", node_.Read("DRIFT.DAT"));
}

}  // namespace

}  // namespace lintel
