// SPDX-License-Identifier: MIT
#include "platform/hangup_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "platform/driver_channel.h"
#include "platform/steps.h"
#include "tests/platform/line_test_support.h"

namespace lintel {

using namespace line_test;

namespace {
class HangupSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHangupSignals();
    ClearHangupSignalled();
    ClearCarrierLost();
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds_));
  }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
    ClearHangupSignalled();
    ClearCarrierLost();
  }
  int fds_[2];
};
}  // namespace

TEST_F(HangupSignalsTest, HangupOrTerminateIsCarrierLossOnAHealthyLine) {
  for (int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    ClearHangupSignalled();
    ClearCarrierLost();
    DriverChannel line(fds_[0], fds_[0], false);
    uint16_t word = 0;
    line.Open(1, word, 0, 0, 0, 3, true);
    EXPECT_FALSE(line.CarrierLost());
    raise(signal);
    EXPECT_TRUE(HangupSignalled());
    EXPECT_TRUE(CarrierLostRaised());
    EXPECT_TRUE(line.CarrierLost());
    line.Send("x");
    EXPECT_TRUE(PeerHasNothing(fds_[1]));
  }
}

TEST_F(HangupSignalsTest, HangupEndsASendThatIsWaitingForTheCaller) {
  DriverChannel line(fds_[0], fds_[0], false);  // the stall limit stays at 30 seconds
  uint16_t word = 0;
  line.Open(1, word, 0, 0, 0, 3, true);
  pthread_t door = pthread_self();
  std::thread bbs([door] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pthread_kill(door, SIGHUP);
  });
  int64_t start = NowMs();
  line.Send(std::string(16 * 1024 * 1024, 'x'));  // the caller reads nothing
  int64_t took = NowMs() - start;
  bbs.join();
  EXPECT_LT(took, 20000);
  EXPECT_TRUE(line.CarrierLost());
}

TEST_F(HangupSignalsTest, WriteToAClosedPipeFailsInsteadOfKilling) {
  struct sigaction current;
  sigaction(SIGPIPE, nullptr, &current);
  EXPECT_EQ(SIG_IGN, current.sa_handler);
}

namespace {
// Runs body in a child process (whose signal handling it may change); its exit code, or
// 100 + the signal that ended it.
template <typename Body>
int InChild(Body body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}
}  // namespace

TEST(InterruptSignals, SentInterruptOrQuitIsAHangUp) {
  for (int signal : {SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signal);
    EXPECT_EQ(0, InChild([signal] {
                InstallInterruptSignals();
                kill(getpid(), signal);
                return HangupSignalled() && CarrierLostRaised() ? 0 : 1;
              }));
  }
  // Ignored by whoever started the door: still ignored.
  EXPECT_EQ(0, InChild([] {
              signal(SIGINT, SIG_IGN);
              InstallInterruptSignals();
              kill(getpid(), SIGINT);
              struct sigaction now {};
              sigaction(SIGINT, nullptr, &now);
              return !HangupSignalled() && now.sa_handler == SIG_IGN ? 0 : 1;
            }));
}

// While the sysop's shell runs, Ctrl-C typed at the terminal is the shell's; the same
// signal sent by another program still ends the session.
TEST(InterruptSignals, TypedAtTheTerminalDuringTheShellTheyAreTheShells) {
  EXPECT_EQ(0, InChild([] {
              int master = -1, slave = -1;
              if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 10;
              setsid();
              if (ioctl(slave, TIOCSCTTY, 0) != 0) return 11;  // ours, in the foreground, ISIG on
              InstallInterruptSignals();
              {
                TerminalInterruptsApart apart;
                WriteToPeer(master, "\x03x\n");
                // The line arrives after the Ctrl-C has been acted on.
                char line[8];
                if (read(slave, line, sizeof line) <= 0) return 12;
                if (HangupSignalled()) return 13;
                kill(getpid(), SIGINT);
                if (!HangupSignalled()) return 14;
              }
              ClearHangupSignalled();
              WriteToPeer(master, "\x03y\n");
              char line[8];
              if (read(slave, line, sizeof line) <= 0 && errno != EINTR) return 15;
              return HangupSignalled() ? 0 : 16;
            }));
}

}  // namespace lintel
