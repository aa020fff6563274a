// SPDX-License-Identifier: MIT
// Idles in PollWaiter for 60 seconds on the real clock, with a pipe standing in for a
// caller's line that never sends anything, each wait until the next :00 or :30 as the
// question's wait goes, and reports the CPU time the wait cost and how often it woke.
// The target is 3 wake-ups a minute at most and under 1 ms of CPU.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/poll_waiter.h"
#include "platform/posix_clock.h"

using namespace lintel;

namespace {
// A caller's line that is open and silent.
class SilentLine : public SerialLine {
 public:
  explicit SilentLine(int fd) : fd_(fd) {}
  void Open(int, uint16_t&, int, int, int32_t, int, bool) override {}
  bool IsOpen() const override { return true; }
  void Purge() override {}
  void Send(std::string_view) override {}
  bool ByteWaiting() override { return false; }
  uint8_t TakeByte() override { return 0; }
  bool CarrierLost() override { return false; }
  void Close() override {}
  void WatchCarrier(bool) override {}
  int WaitHandle() const override { return fd_; }

 private:
  int fd_;
};

double CpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}
}  // namespace

int main() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    std::perror("pipe2");
    return 1;
  }
  PosixClock clock;
  SilentLine line(fds[0]);
  PollWaiter waiter(clock, &line, nullptr);

  constexpr int64_t kIdleMs = 60000;
  double cpuBefore = CpuMilliseconds();
  int64_t start = clock.SteadyMilliseconds();
  int64_t wakeUps = 0;
  while (clock.SteadyMilliseconds() - start < kIdleMs) {
    LocalDateTime now = clock.Now();
    waiter.Wait(Waiter::kLine | Waiter::kKeyboard,
                clock.SteadyMilliseconds() + (30 - now.second % 30) * 1000 - now.millisecond);
    ++wakeUps;
  }
  double cpuMs = CpuMilliseconds() - cpuBefore;
  double wallMs = static_cast<double>(clock.SteadyMilliseconds() - start);
  std::printf(
      "idle wait: %.0f ms wall, %.3f ms CPU (user+system), %lld wake-ups (target: 3 at most, under 1 ms "
      "CPU)\n",
      wallMs, cpuMs, static_cast<long long>(wakeUps));
  close(fds[0]);
  close(fds[1]);
  return 0;
}
