// SPDX-License-Identifier: MIT
// A door's whole session on the fake platform, for the door's own tests: a clock that
// moves only when the door waits (a 300-second timeout passes in microseconds), a scripted
// caller's line and sysop keyboard, files in memory, the sysop's screen as text. Link
// Lintel::testing (CMake) or lintel-testing (pkg-config) beside the kit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lintel::testing {

/// Sysop keys as the local keyboard gives them: 0, then the PC scan code.
inline const std::string kKeyUp{'\0', 0x48}, kKeyDown{'\0', 0x50}, kKeyF8{'\0', 0x42}, kKeyF10{'\0', 0x44};

class FakeSession {
 public:
  /// The clock at year-month-day hour:minute:00 when the session starts.
  explicit FakeSession(int year = 1993, int month = 12, int day = 21, int hour = 10, int minute = 31);
  ~FakeSession();
  FakeSession(const FakeSession&) = delete;
  FakeSession& operator=(const FakeSession&) = delete;

  /// A file as the door will find it (a drop file, the door's data), by DOS name.
  void PutFile(const std::string& dosPath, const std::string& content);
  bool HasFile(const std::string& dosPath) const;
  std::string File(const std::string& dosPath) const;
  void SetEnvironment(const std::string& name, const std::string& value);

  /// The caller sends these bytes atMs after the start; an ANSI terminal answers the
  /// start-up's request with "\x1b[1;1R".
  void CallerSends(int64_t atMs, const std::string& bytes);
  /// The caller hangs up atMs after the start.
  void CallerHangsUpAt(int64_t atMs);
  /// The sysop types the text (each character a key) or presses one key (kKeyF10 ...).
  void SysopTypes(int64_t atMs, const std::string& text);
  void SysopPresses(int64_t atMs, const std::string& key);

  /// Runs the door's main flow with this command line (either form), under the error
  /// trap, as RunDoor does; returns the exit code (2 for a usage error).
  int Run(const std::vector<std::string>& arguments, void (*mainFlow)());

  /// Every byte the caller received.
  const std::string& CallerReceived() const;
  /// The sysop's 80 x 25 screen now, one line per row.
  std::string LocalScreen() const;
  /// Milliseconds the session's clock has moved since the start.
  int64_t Elapsed() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lintel::testing
