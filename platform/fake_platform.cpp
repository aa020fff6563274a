// SPDX-License-Identifier: MIT
#include "platform/fake_platform.h"

#include <algorithm>
#include <chrono>

#include "platform/fake_files.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "platform/watch.h"
#include "terminal/local_screen.h"

namespace lintel {

namespace {
// Runs the clock, serial line, keyboard and waiting on scripted time. Input and the carrier drop
// are stamped in steady milliseconds and take effect once the clock reaches the stamp, when the
// program next asks. FakeWaiter::Wait jumps the clock to the nearest event or deadline, so a loop
// that polls without waiting or sleeping sees no new input. The waiter, line and keyboard must
// therefore share one clock.
constexpr int64_t kMsPerDay = 86400000;

// Counts whole days since 1970-01-01, then adds the time of day, with no time zone applied:
// 1970-01-02 00:00:01.500 gives 86401500.
int64_t ToMs(const LocalDateTime& t) {
  using namespace std::chrono;
  sys_days day = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                std::chrono::day{static_cast<unsigned>(t.day)}};
  return int64_t{day.time_since_epoch().count()} * kMsPerDay +
         ((t.hour * 60 + t.minute) * 60 + t.second) * int64_t{1000} + t.millisecond;
}
}  // namespace

FakeClock::FakeClock(LocalDateTime start) : startMs_(ToMs(start)) {}

LocalDateTime FakeClock::Now() const {
  using namespace std::chrono;
  int64_t ms = startMs_ + elapsed_;
  // Splits the count into days and a remainder, for times from 1970 on: 90061500 is day 1 and
  // 3661500 ms, or 01:01:01.500.
  int64_t days = ms / kMsPerDay;
  int64_t ofDay = ms % kMsPerDay;
  year_month_day date{sys_days{std::chrono::days{days}}};
  LocalDateTime t;
  t.year = static_cast<int>(date.year());
  t.month = static_cast<int>(static_cast<unsigned>(date.month()));
  t.day = static_cast<int>(static_cast<unsigned>(date.day()));
  t.hour = static_cast<int>(ofDay / 3600000);
  t.minute = static_cast<int>(ofDay / 60000 % 60);
  t.second = static_cast<int>(ofDay / 1000 % 60);
  t.millisecond = static_cast<int>(ofDay % 1000);
  return t;
}

// A negative step counts as zero, so the steady count never runs backwards.
void FakeClock::Advance(int64_t milliseconds) { elapsed_ += std::max<int64_t>(0, milliseconds); }

// Subtracts the time already elapsed, because Now() adds it back.
void FakeClock::Set(LocalDateTime now) { startMs_ = ToMs(now) - elapsed_; }

void FakeSerialLine::Arrive(int64_t atMs, std::string bytes) {
  Arrival arrival{atMs, std::move(bytes)};
  // Inserts after entries with an equal time, so bytes scripted for the same moment arrive in call
  // order.
  auto at = std::upper_bound(arrivals_.begin(), arrivals_.end(), atMs,
                             [](int64_t ms, const Arrival& a) { return ms < a.atMs; });
  arrivals_.insert(at, std::move(arrival));
}

int64_t FakeSerialLine::NextEventMs() const {
  int64_t now = clock_.SteadyMilliseconds();
  int64_t next = -1;
  if (!arrivals_.empty()) next = arrivals_.front().atMs;
  // A drop that has already happened is left out; it is never cleared and would otherwise be
  // reported for good.
  if (carrierDropMs_ > now && (next < 0 || carrierDropMs_ < next)) next = carrierDropMs_;
  return next;
}

void FakeSerialLine::Deliver() {
  int64_t now = clock_.SteadyMilliseconds();
  // Once the carrier is gone nothing more is delivered, even bytes that were due earlier but not
  // yet polled. Bytes already in received_ can still be taken.
  while (!arrivals_.empty() && arrivals_.front().atMs <= now && !CarrierLost()) {
    received_ += arrivals_.front().bytes;
    arrivals_.pop_front();
  }
}

void FakeSerialLine::Open(int port, uint16_t& word, int, int, int32_t, int flowControl, bool fossil) {
  ++openCount_;
  lastPort_ = port;
  lastFlowControl_ = flowControl;
  lastFossil_ = fossil;
  // Without fossil, word is left untouched.
  if (fossil) word = fossilPresent_ ? kFossilSignature : 0;
  open_ = true;
}

void FakeSerialLine::Purge() {
  // Brings in what is already due so that it is discarded too; later arrivals stay scripted.
  Deliver();
  received_.clear();
}

void FakeSerialLine::Send(std::string_view bytes) {
  if (CarrierLost()) {
    if (watching_) RaiseCarrierLost();
    return;
  }
  sent_.append(bytes);
}

bool FakeSerialLine::ByteWaiting() {
  Deliver();
  return open_ && !received_.empty();
}

uint8_t FakeSerialLine::TakeByte() {
  // Zero is also a valid byte, so ask ByteWaiting first to tell the two apart.
  if (!ByteWaiting()) return 0;
  auto byte = static_cast<uint8_t>(received_.front());
  received_.erase(0, 1);
  return byte;
}

bool FakeSerialLine::CarrierLost() {
  return carrierDropMs_ >= 0 && clock_.SteadyMilliseconds() >= carrierDropMs_;
}

void FakeSerialLine::Close() {
  // Counts only closes of an open line, whereas Open counts reopens as well.
  if (open_) ++closeCount_;
  open_ = false;
}

void FakeKeyboard::Press(int64_t atMs, std::string key) {
  Press_ press{atMs, std::move(key)};
  auto at = std::upper_bound(keys_.begin(), keys_.end(), atMs,
                             [](int64_t ms, const Press_& p) { return ms < p.atMs; });
  keys_.insert(at, std::move(press));
}

void FakeKeyboard::Type(int64_t atMs, std::string_view text) {
  // Equal times keep their order in Press, so the text comes out as written.
  for (char c : text) Press(atMs, std::string(1, c));
}

int64_t FakeKeyboard::NextEventMs() const { return keys_.empty() ? -1 : keys_.front().atMs; }

bool FakeKeyboard::KeyWaiting() {
  return !keys_.empty() && keys_.front().atMs <= clock_.SteadyMilliseconds();
}

std::string FakeKeyboard::TakeKey() {
  if (!KeyWaiting()) return "";
  std::string key = std::move(keys_.front().key);
  keys_.pop_front();
  return key;
}

std::optional<std::string> FakeSystem::GetEnv(std::string_view name) const {
  auto found = environment.find(name);
  if (found == environment.end()) return std::nullopt;
  return found->second;
}

void FakeSystem::RunCommandInterpreter() {
  ++shellRuns;
  if (onShell) onShell();
}

void FakeWaiter::Wait(unsigned sources, int64_t deadlineMs) {
  ++waits;
  if (CarrierLostRaised()) return;
  bool watchLine = (sources & kLine) != 0, watchKeys = (sources & kKeyboard) != 0;
  // Returns without moving time when input is ready, so the caller handles it at its own moment.
  if ((watchLine && line_.IsOpen() && line_.ByteWaiting()) || (watchKeys && keyboard_.KeyWaiting())) return;
  int64_t now = clock_.SteadyMilliseconds();
  // With no deadline the next second stands in for one, so a wait for ever still moves time.
  int64_t target =
      deadlineMs == kNoDeadline ? now + (1000 - clock_.Now().millisecond) : std::max(now, deadlineMs);
  // Takes the earliest future event among the watched sources: at 1000 with a deadline of 5000 and
  // a key at 1800, the clock stops at 1800. The -1 for no event fails the first test.
  for (int64_t next : {watchLine ? line_.NextEventMs() : -1, watchKeys ? keyboard_.NextEventMs() : -1}) {
    if (next > now && next < target) target = next;
  }
  // A viewer's key is a sysop key: the watch point wakes a wait for keys as the keyboard does.
  if (watchKeys && Pf().watch != nullptr) target = std::min(target, std::max(now, Pf().watch->ServeByMs()));
  clock_.Advance(target - now);
}

void InstallFakePlatform(FakeClock& clock, FakeFiles& files, FakeSerialLine& line, LocalScreen& screen,
                         FakeKeyboard& keyboard, FakeSystem& system, Waiter& waiter) {
  InstallPlatform(BuildPlatform({.clock = clock,
                                 .files = files,
                                 .screen = screen,
                                 .system = system,
                                 .waiter = waiter,
                                 .line = &line,
                                 .keyboard = &keyboard}));
}

}  // namespace lintel
