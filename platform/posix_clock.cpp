// SPDX-License-Identifier: MIT
// Time from the system clocks. Sleeps go in short slices on the monotonic clock, so a
// notification raised by a signal that lands just before a slice starts waits at most
// one slice.
#include "platform/posix_clock.h"

#include <cerrno>
#include <ctime>

#include "platform/steps.h"

namespace lintel {

namespace {
constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kSliceNs = 250 * kNsPerMs;

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * kNsPerSecond + now.tv_nsec;
}
}  // namespace

LocalDateTime PosixClock::Now() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec == cachedSecond_) {
    LocalDateTime t = cached_;
    t.millisecond = static_cast<int>(now.tv_nsec / kNsPerMs);
    return t;
  }
  tm local{};
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  LocalDateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second reads as the last second of its minute.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.millisecond = static_cast<int>(now.tv_nsec / kNsPerMs);
  cachedSecond_ = now.tv_sec;
  cached_ = t;
  return t;
}

int64_t PosixClock::SteadyMilliseconds() const { return MonotonicNs() / kNsPerMs; }

void PosixClock::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  const int64_t deadline = MonotonicNs() + milliseconds * kNsPerMs;
  while (!CarrierLostRaised()) {
    int64_t left = deadline - MonotonicNs();
    if (left <= 0) return;
    if (left > kSliceNs) left = kSliceNs;
    timespec slice{static_cast<time_t>(left / kNsPerSecond), static_cast<long>(left % kNsPerSecond)};
    // EINTR: a signal came; the loop looks at the notification and sleeps on.
    nanosleep(&slice, nullptr);
  }
}

}  // namespace lintel
