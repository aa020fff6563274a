// SPDX-License-Identifier: MIT
// driftdoor for a caller on a throttled link: the thought screen is more than the link
// holds, and the watchdogs still act while it drains.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

class DoorSlowLinkTest : public testing::Test {
 protected:
  // An SFDOORS.DAT node with this many minutes left, and the thought of a caller who
  // typed for a long time: the longest line an answer can be now, and a far longer one
  // from before the bound.
  void WriteNode(const std::string& minutesLeft) {
    node_.WriteNodeConfig("SFDOORS.DAT");
    std::vector<std::string> sfdoors = SfdoorsLines(true);
    sfdoors[6] = minutesLeft;
    node_.Write("SFDOORS.DAT", CrLf(sfdoors));
    std::string answer;
    for (int i = 0; answer.size() < 21 * 80; ++i) answer += "word" + std::to_string(i) + " ";
    answer.resize(21 * 80);
    node_.Write("DRIFT.DAT", CrLf({"Long Typist", answer, std::string(200 * 1000, 'z')}));
  }
  // The door on a socket whose buffers hold a few hundred bytes of its small writes.
  void Call() {
    int fds[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds));
    int small = 1;
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    SpawnOptions options;
    options.argv = DoorArgv({"DRIFT10.CFG", "/FD"});
    options.directory = node_.Path();
    options.inputFd = options.outputFd = fds[0];
    door_ = std::make_unique<Process>(options);
    close(fds[0]);
    caller_.Adopt(fds[1]);
    ASSERT_TRUE(caller_.WaitFor(" \x1b[6n")) << caller_.Received();
    caller_.Send("\x1b[1;1R");
    ASSERT_TRUE(caller_.WaitFor("Just A Thought From Long Typist!")) << caller_.Received();
  }
  // The session ended as it should: exit 0, the drop file written back whole, the
  // thought left as it was, nothing else in the folder.
  void ExpectEnded(std::chrono::seconds deadline) {
    EXPECT_EQ("exit 0", Describe(door_->WaitForExit(deadline)));
    EXPECT_EQ(32u, node_.Lines("SFDOORS.DAT").size());
    EXPECT_EQ(3u, node_.Lines("DRIFT.DAT").size());
    EXPECT_EQ((std::vector<std::string>{"DRIFT.DAT", "DRIFT10.CFG", "SFDOORS.DAT"}), node_.Names());
  }

  NodeFolder node_;
  Stream caller_;
  std::unique_ptr<Process> door_;
};

TEST_F(DoorSlowLinkTest, CallerWhoHangsUpMidScreenEndsTheSessionAtOnce) {
  WriteNode("45");
  Call();
  caller_.Close();  // the rest of the screen is still on its way
  ExpectEnded(std::chrono::seconds(5));
}

// One minute left, and a caller who stops reading: the time limit still ends the
// session, and what is left to send is given a bounded time (10 s) to go out.
TEST_F(DoorSlowLinkTest, TimeLimitActsWhileTheScreenDrains) {
  WriteNode("1");
  Call();
  ExpectEnded(std::chrono::seconds(20));  // a send that waited for the caller: 30 s
}

}  // namespace

}  // namespace lintel
