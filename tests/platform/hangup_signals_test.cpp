#include "platform/hangup_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "platform/driver_channel.h"
#include "platform/steps.h"
#include "tests/platform/line_test_support.h"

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
