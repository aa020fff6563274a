// SPDX-License-Identifier: MIT
// The one blocking wait: the input loop's, the pauses' and DetectAnsi's. It sleeps until
// the deadline its caller names (the next moment anything is due) or until something
// comes, and never wakes for nothing.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace lintel {

class Waiter {
 public:
  static constexpr int64_t kNoDeadline = std::numeric_limits<int64_t>::max();
  /// What a wait watches for input.
  enum Source : unsigned { kLine = 1, kKeyboard = 2 };

  virtual ~Waiter() = default;
  /// Returns when a watched source (the caller's line, the sysop's keyboard) may have
  /// input, the carrier-lost notification is raised, another source (the watch point)
  /// was served, or the steady clock reaches deadlineMs (kNoDeadline: none); costs no CPU.
  virtual void Wait(unsigned sources, int64_t deadlineMs) = 0;
  /// The input loop's wait: both sources, no deadline.
  void WaitForActivity() { Wait(kLine | kKeyboard, kNoDeadline); }
};

/// A second as the door's waits count it: 18 ticks of the PC timer (18.2 a second).
constexpr int kCountedSecondMilliseconds = 989;

/// Waits this long, less when the sysop presses a key (left unread) or the carrier-lost
/// notification is raised; the caller's input is not looked at.
void WaitMillisecondsOrKey(int milliseconds);

/// A descriptor the wait also watches, and for what.
struct WaitHandle {
  int fd = -1;
  bool readable = true;
  bool writable = false;
  /// Set by the wait: poll() found the descriptor ready (input, room, hang-up or error).
  bool ready = false;
};

/// Something beside the line and the keyboard that needs the wait's attention (the
/// watch socket): its descriptors join every wait's poll, and it is served around it.
class WaitSource {
 public:
  virtual ~WaitSource() = default;
  virtual void AddWaitHandles(std::vector<WaitHandle>& handles) const = 0;
  /// Does what its descriptors allow without blocking (accept, read, write).
  virtual void Serve() = 0;
  /// After the wait's poll(): the handles it added, in order, each marked ready or not.
  /// A source that can tell does only what they allow; by default, Serve().
  virtual void ServeReady(std::span<const WaitHandle> handles) {
    (void)handles;
    Serve();
  }
  /// When it must be served again even if no descriptor becomes ready (steady
  /// milliseconds), or Waiter::kNoDeadline.
  virtual int64_t ServeByMs() const { return Waiter::kNoDeadline; }
};

}  // namespace lintel
