// The one blocking wait of the input loop.
#pragma once

#include <vector>

class Waiter {
 public:
  virtual ~Waiter() = default;
  /// Returns when the caller's line or the keyboard may have input, the carrier-lost
  /// notification is raised, or the next second of the clock begins; costs no CPU.
  virtual void WaitForActivity() = 0;
};

/// A descriptor the wait also watches, and for what.
struct WaitHandle {
  int fd = -1;
  bool readable = true;
  bool writable = false;
};

/// Something beside the line and the keyboard that needs the wait's attention (the
/// watch socket): its descriptors join the poll, and it is served after every wake-up.
class WaitSource {
 public:
  virtual ~WaitSource() = default;
  virtual void AddWaitHandles(std::vector<WaitHandle>& handles) const = 0;
  /// Does what its descriptors allow without blocking (accept, read, write).
  virtual void Serve() = 0;
};
