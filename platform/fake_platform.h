// SPDX-License-Identifier: MIT
// In-memory platform services for tests: a clock that moves only when the program
// waits, a scripted serial line and keyboard that deliver bytes when the clock reaches
// their time, and a system with a settable environment. Times are milliseconds on the
// fake clock's steady count, which starts at 0.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/serial_line.h"
#include "platform/system.h"
#include "platform/waiter.h"

namespace lintel {

class FakeClock : public Clock {
 public:
  explicit FakeClock(LocalDateTime start = {});
  LocalDateTime Now() const override;
  int64_t SteadyMilliseconds() const override { return elapsed_; }
  void Sleep(int milliseconds) override { Advance(milliseconds); }
  void Advance(int64_t milliseconds);
  /// Sets the wall clock; the steady count keeps running.
  void Set(LocalDateTime now);

 private:
  int64_t startMs_;  // wall time at elapsed 0, milliseconds since 1970-01-01
  int64_t elapsed_ = 0;
};

class FakeSerialLine : public SerialLine {
 public:
  explicit FakeSerialLine(const Clock& clock) : clock_(clock) {}
  /// The caller sends these bytes at steady time atMs.
  void Arrive(int64_t atMs, std::string bytes);
  /// The carrier drops at steady time atMs.
  void DropCarrierAt(int64_t atMs) { carrierDropMs_ = atMs; }
  void SetFossilPresent(bool present) { fossilPresent_ = present; }
  const std::string& Sent() const { return sent_; }
  void ClearSent() { sent_.clear(); }
  int OpenCount() const { return openCount_; }
  int CloseCount() const { return closeCount_; }
  int LastPort() const { return lastPort_; }
  bool LastFossil() const { return lastFossil_; }
  int LastFlowControl() const { return lastFlowControl_; }
  bool Watching() const { return watching_; }
  /// The earliest scripted moment still to come, or -1.
  int64_t NextEventMs() const;

  void Open(int port, uint16_t& word, int dataBits, int stopBits, int32_t speed, int flowControl,
            bool fossil) override;
  bool IsOpen() const override { return open_; }
  void Purge() override;
  void Send(std::string_view bytes) override;
  bool ByteWaiting() override;
  uint8_t TakeByte() override;
  bool CarrierLost() override;
  void Close() override;
  void WatchCarrier(bool on) override { watching_ = on; }

 private:
  struct Arrival {
    int64_t atMs;
    std::string bytes;
  };
  const Clock& clock_;
  std::deque<Arrival> arrivals_;
  std::string received_;  // arrived, not yet taken
  std::string sent_;
  int64_t carrierDropMs_ = -1;
  bool fossilPresent_ = true, open_ = false, watching_ = false;
  int openCount_ = 0, closeCount_ = 0, lastPort_ = 0, lastFlowControl_ = 0;
  bool lastFossil_ = false;
  void Deliver();
};

class FakeKeyboard : public Keyboard {
 public:
  explicit FakeKeyboard(const Clock& clock) : clock_(clock) {}
  /// The sysop presses this key (one character or "\0" + scan code) at steady time atMs.
  void Press(int64_t atMs, std::string key);
  /// Each character of text as a key, all at atMs.
  void Type(int64_t atMs, std::string_view text);
  int64_t NextEventMs() const;
  std::string TakeKey() override;
  bool KeyWaiting() override;

 private:
  struct Press_ {
    int64_t atMs;
    std::string key;
  };
  const Clock& clock_;
  std::deque<Press_> keys_;
};

class FakeSystem : public System {
 public:
  void GetDosVersion(int& major, int& minor) override {
    major = dosMajor;
    minor = dosMinor;
  }
  std::optional<std::string> GetEnv(std::string_view name) const override;
  void RunCommandInterpreter() override;
  bool CanRunCommandInterpreter() const override { return shellTerminal; }
  void Bell() override { ++bells; }
  void WriteSystemLog(const std::string& line) override { systemLog.push_back(line); }

  std::vector<std::string> systemLog;
  int dosMajor = 6, dosMinor = 22;
  std::map<std::string, std::string, std::less<>> environment;
  int bells = 0;
  int shellRuns = 0;
  bool shellTerminal = true;
  /// What the sysop does in the shell (for example let time pass).
  std::function<void()> onShell;
};

class FakeFiles;
class LocalScreen;
/// Installs these fakes (and the screen) as the program's platform services.
void InstallFakePlatform(FakeClock& clock, FakeFiles& files, FakeSerialLine& line, LocalScreen& screen,
                         FakeKeyboard& keyboard, FakeSystem& system, Waiter& waiter);

/// Advances the fake clock to the next scripted event or the deadline (the next second
/// when there is none).
class FakeWaiter : public Waiter {
 public:
  FakeWaiter(FakeClock& clock, FakeSerialLine& line, FakeKeyboard& keyboard)
      : clock_(clock), line_(line), keyboard_(keyboard) {}
  void Wait(unsigned sources, int64_t deadlineMs) override;
  int waits = 0;

 private:
  FakeClock& clock_;
  FakeSerialLine& line_;
  FakeKeyboard& keyboard_;
};

}  // namespace lintel
