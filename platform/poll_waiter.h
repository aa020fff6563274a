// SPDX-License-Identifier: MIT
// The one blocking wait on the real platform: poll() on the caller's line, the sysop's
// keyboard and the other sources until one may have input or the deadline comes.
#pragma once

#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/serial_line.h"
#include "platform/waiter.h"

namespace lintel {

class PollWaiter : public Waiter {
 public:
  /// line and keyboard may be null (no caller's line, headless); all must outlive it.
  PollWaiter(const Clock& clock, SerialLine* line, Keyboard* keyboard)
      : clock_(clock), line_(line), keyboard_(keyboard) {}
  /// Returns at once when the carrier-lost notification is raised, input is already
  /// waiting on a watched source or the deadline has passed; else sleeps in poll() until
  /// a handle is ready or hung up, a signal comes, a partial escape sequence is due, a
  /// second has passed while output waits for a slow caller, or the deadline comes.
  void Wait(unsigned sources, int64_t deadlineMs) override;
  /// Another source whose descriptors join every wait (it must outlive the waiter).
  void AddSource(WaitSource* source) { sources_.push_back(source); }
  /// The poll() timeout the next wait would use, in milliseconds (-1: none).
  int TimeoutMilliseconds(unsigned sources = kLine | kKeyboard, int64_t deadlineMs = kNoDeadline) const;
  /// Waits on another line from now on (a line handed over after start-up began).
  void SetLine(SerialLine* line) { line_ = line; }

 private:
  const Clock& clock_;
  SerialLine* line_;
  Keyboard* keyboard_;
  std::vector<WaitSource*> sources_;
};

}  // namespace lintel
