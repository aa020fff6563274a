// SPDX-License-Identifier: MIT
#include "platform/poll_waiter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "platform/fake_platform.h"
#include "platform/hangup_signals.h"
#include "platform/steps.h"

namespace lintel {

namespace {
// A pipe: the test writes at one end, the waiter polls the other.
struct Pipe {
  Pipe() {
    if (pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
  }
  ~Pipe() {
    CloseWriter();
    close(fds[0]);
  }
  void CloseWriter() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  void Put(const char* bytes) { ASSERT_EQ(1, write(fds[1], bytes, 1)); }
  int fds[2];
};

// A line over a pipe. It reports nothing waiting unless told, so the waiter's poll()
// is what sees the bytes.
class PipeLine : public SerialLine {
 public:
  explicit PipeLine(int fd) : fd_(fd) {}
  void Open(int, uint16_t&, int, int, int32_t, int, bool) override { open_ = true; }
  bool IsOpen() const override { return open_; }
  void Purge() override {}
  void Send(std::string_view) override {}
  bool ByteWaiting() override { return waiting; }
  uint8_t TakeByte() override { return 0; }
  bool CarrierLost() override { return false; }
  void Close() override { open_ = false; }
  void WatchCarrier(bool) override {}
  int WaitHandle() const override { return fd_; }
  void SendPending() override { ++sendPendingCalls; }
  int PendingOutputHandle() const override { return pendingOutputFd; }
  bool waiting = false;
  int pendingOutputFd = -1, sendPendingCalls = 0;

 private:
  int fd_;
  bool open_ = true;
};

class PipeKeyboard : public Keyboard {
 public:
  explicit PipeKeyboard(int fd) : fd_(fd) {}
  std::string TakeKey() override { return ""; }
  bool KeyWaiting() override { return waiting; }
  int WaitHandle() const override { return fd_; }
  int PendingMilliseconds() const override { return pendingMs; }
  bool waiting = false;
  int pendingMs = -1;

 private:
  int fd_;
};

int64_t MillisecondsToWait(Waiter& waiter, unsigned sources = Waiter::kLine | Waiter::kKeyboard,
                           int64_t deadlineMs = Waiter::kNoDeadline) {
  auto start = std::chrono::steady_clock::now();
  waiter.Wait(sources, deadlineMs);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

// Waits that should be woken have no deadline or one far off: one that took under this
// was woken by activity.
constexpr int kWokenMs = 800;

class PollWaiterTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearCarrierLost(); }
  void TearDown() override { ClearCarrierLost(); }
  FakeClock clock{{1993, 12, 21, 10, 31, 5, 0}};
  Pipe linePipe, keyPipe;
  PipeLine line{linePipe.fds[0]};
  PipeKeyboard keyboard{keyPipe.fds[0]};
  PollWaiter waiter{clock, &line, &keyboard};
};
}  // namespace

TEST_F(PollWaiterTest, ReturnsAtOnceWhenSomethingIsAlreadyWaiting) {
  RaiseCarrierLost();
  EXPECT_LT(MillisecondsToWait(waiter), kWokenMs);
  ClearCarrierLost();
  line.waiting = true;
  EXPECT_LT(MillisecondsToWait(waiter), kWokenMs);
  line.waiting = false;
  keyboard.waiting = true;
  EXPECT_LT(MillisecondsToWait(waiter), kWokenMs);
}

TEST_F(PollWaiterTest, WakesOnInputOrHangUp) {
  linePipe.Put("y");
  EXPECT_LT(MillisecondsToWait(waiter), kWokenMs);

  Pipe quiet;
  PipeLine other(quiet.fds[0]);
  PollWaiter onKeys(clock, &other, &keyboard);
  keyPipe.Put("\x1b");
  EXPECT_LT(MillisecondsToWait(onKeys), kWokenMs);

  Pipe hungUp;
  PipeLine gone(hungUp.fds[0]);
  hungUp.CloseWriter();
  PollWaiter onHangUp(clock, &gone, nullptr);
  EXPECT_LT(MillisecondsToWait(onHangUp), kWokenMs);
}

// No wake-up of its own: a wait without a deadline sleeps until something comes, however
// many seconds of the clock begin meanwhile.
TEST_F(PollWaiterTest, TimesOutOnlyAtTheDeadlineOrWhenAKeyIsDue) {
  int64_t now = clock.SteadyMilliseconds();
  EXPECT_EQ(-1, waiter.TimeoutMilliseconds());
  EXPECT_EQ(30000, waiter.TimeoutMilliseconds(Waiter::kLine | Waiter::kKeyboard, now + 30000));
  clock.Advance(900);
  EXPECT_EQ(29100, waiter.TimeoutMilliseconds(Waiter::kLine | Waiter::kKeyboard, now + 30000));
  EXPECT_GE(MillisecondsToWait(waiter, Waiter::kLine | Waiter::kKeyboard, clock.SteadyMilliseconds() + 100),
            100);
  keyboard.pendingMs = 30;
  EXPECT_EQ(30, waiter.TimeoutMilliseconds());
  keyboard.pendingMs = 500;
  EXPECT_EQ(100,
            waiter.TimeoutMilliseconds(Waiter::kLine | Waiter::kKeyboard, clock.SteadyMilliseconds() + 100));

  PollWaiter alone(clock, nullptr, nullptr);
  EXPECT_GE(MillisecondsToWait(alone, 0, clock.SteadyMilliseconds() + 100), 100);
}

TEST_F(PollWaiterTest, IgnoresTheHandleOfAClosedLine) {
  linePipe.Put("y");
  line.Close();
  EXPECT_GE(MillisecondsToWait(waiter, Waiter::kLine | Waiter::kKeyboard, clock.SteadyMilliseconds() + 100),
            100);
}

TEST_F(PollWaiterTest, DeadlineShortensTheWaitAndOnlyWatchedSourcesWake) {
  int64_t now = clock.SteadyMilliseconds();
  EXPECT_EQ(300, waiter.TimeoutMilliseconds(Waiter::kKeyboard, now + 300));
  EXPECT_EQ(5000, waiter.TimeoutMilliseconds(Waiter::kKeyboard, now + 5000));
  EXPECT_EQ(0, waiter.TimeoutMilliseconds(Waiter::kKeyboard, now - 1));
  keyboard.pendingMs = 30;
  EXPECT_EQ(100, waiter.TimeoutMilliseconds(Waiter::kLine, now + 100));  // no keys, no escape time

  // The caller's byte does not end a wait on the keyboard alone: the deadline does.
  linePipe.Put("y");
  line.waiting = true;
  auto start = std::chrono::steady_clock::now();
  waiter.Wait(Waiter::kKeyboard, clock.SteadyMilliseconds() + 60);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(took.count(), 30);  // pendingMs
}

TEST_F(PollWaiterTest, SendsOnQueuedOutputAndWakesWhenTheLineTakesMore) {
  Pipe output;
  line.pendingOutputFd = output.fds[1];  // room in the pipe: the wait ends at once
  EXPECT_LT(MillisecondsToWait(waiter), kWokenMs);
  EXPECT_EQ(1, line.sendPendingCalls);
  EXPECT_LT(MillisecondsToWait(waiter, Waiter::kKeyboard), kWokenMs);  // whatever the wait is for
  EXPECT_EQ(2, line.sendPendingCalls);

  fcntl(output.fds[1], F_SETFL, O_NONBLOCK);
  std::string full(4096, 'x');
  while (write(output.fds[1], full.data(), full.size()) > 0) {
  }
  // No room: the wait looks again after a second, for the slow caller's stall is timed.
  EXPECT_EQ(1000, waiter.TimeoutMilliseconds());
  EXPECT_GE(MillisecondsToWait(waiter), kWokenMs);
}

// A hang-up signal that lands after the wait looked at the notification, just before
// poll() starts, still wakes it: poll() watches a pipe the handler writes to.
TEST_F(PollWaiterTest, AHangUpSignalJustBeforeThePollStillWakesIt) {
  InstallHangupSignals();
  raise(SIGHUP);
  ClearCarrierLost();  // as though it came after the look
  ClearHangupSignalled();
  EXPECT_LT(MillisecondsToWait(waiter, Waiter::kLine | Waiter::kKeyboard, clock.SteadyMilliseconds() + 20000),
            kWokenMs);
  EXPECT_GE(MillisecondsToWait(waiter, Waiter::kLine | Waiter::kKeyboard, clock.SteadyMilliseconds() + 100),
            100);
}

}  // namespace lintel
