// The one blocking wait of the input loop.
#pragma once

class Waiter {
 public:
  virtual ~Waiter() = default;
  /// Returns when the caller's line or the keyboard may have input, the carrier-lost
  /// notification is raised, or the next second of the clock begins; costs no CPU.
  virtual void WaitForActivity() = 0;
};
