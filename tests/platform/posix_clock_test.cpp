// SPDX-License-Identifier: MIT
#include "platform/posix_clock.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/steps.h"

namespace lintel {

namespace {
// Checks PosixClock against the system's own clocks: Now against localtime_r, and Sleep against
// steady_clock while DelayedSignal interrupts the sleeping thread. One handler does nothing, so
// the sleep must go on to its end; this one raises the carrier-lost flag, which must cut it short.
void RaiseOnSignal(int) { RaiseCarrierLost(); }
void IgnoreSignal(int) {}

// Sends SIGUSR1 to the calling thread after a delay, with the given handler installed.
class DelayedSignal {
 public:
  DelayedSignal(void (*handler)(int), int delayMs) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &saved_);
    // Taken before the thread starts: inside the lambda pthread_self() would name the new thread,
    // not the sleeper.
    pthread_t target = pthread_self();
    thread_ = std::thread([target, delayMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      pthread_kill(target, SIGUSR1);
    });
  }
  ~DelayedSignal() {
    // The join comes first, so the signal has been sent before the old action returns; the default
    // action of SIGUSR1 ends the process.
    thread_.join();
    sigaction(SIGUSR1, &saved_, nullptr);
  }

 private:
  struct sigaction saved_ {};
  std::thread thread_;
};

int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
      .count();
}
}  // namespace

TEST(PosixClock, NowIsTheLocalTimeOfDay) {
  PosixClock clock;
  time_t before = time(nullptr);
  LocalDateTime now = clock.Now();
  tm local{};
  localtime_r(&before, &local);
  EXPECT_EQ(local.tm_year + 1900, now.year);
  EXPECT_EQ(local.tm_mon + 1, now.month);
  EXPECT_EQ(local.tm_mday, now.day);
  int expected = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // The remainder allows for midnight between the two readings: expected 86399 and now 0 give (0 -
  // 86399 + 86400) % 86400 = 1.
  EXPECT_LE((SecondsOfDay(now) - expected + 86400) % 86400, 1);
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LT(now.millisecond, 1000);
}

TEST(PosixClock, SleepWaitsTheWholeTimeThroughSignals) {
  ClearCarrierLost();
  PosixClock clock;
  int64_t steadyBefore = clock.SteadyMilliseconds();
  auto start = std::chrono::steady_clock::now();
  {
    DelayedSignal signal(IgnoreSignal, 50);
    clock.Sleep(300);
  }
  EXPECT_GE(ElapsedMs(start), 300);
  EXPECT_GE(clock.SteadyMilliseconds() - steadyBefore, 300);
}

TEST(PosixClock, SleepEndsOnceCarrierLostIsRaised) {
  ClearCarrierLost();
  PosixClock clock;
  auto start = std::chrono::steady_clock::now();
  {
    DelayedSignal signal(RaiseOnSignal, 100);
    clock.Sleep(20000);
  }
  EXPECT_TRUE(CarrierLostRaised());
  EXPECT_LT(ElapsedMs(start), 10000);

  start = std::chrono::steady_clock::now();
  // The flag is still up from the first sleep, so it must be cleared only after this one.
  clock.Sleep(20000);  // already raised: no wait at all
  EXPECT_LT(ElapsedMs(start), 10000);
  ClearCarrierLost();
}

}  // namespace lintel
