// One poll() per pass of the input loop: no busy waiting, and no second of the clock
// skipped, since the timeout ends just after the next second begins.
#include "platform/poll_waiter.h"

#include <poll.h>

#include "platform/steps.h"

int PollWaiter::TimeoutMilliseconds() const {
  int timeout = 1000 - clock_.Now().millisecond + 1;
  if (keyboard_ != nullptr) {
    int pending = keyboard_->PendingMilliseconds();
    if (pending >= 0 && pending < timeout) timeout = pending;
  }
  return timeout;
}

void PollWaiter::WaitForActivity() {
  if (CarrierLostRaised()) return;
  bool lineOpen = line_ != nullptr && line_->IsOpen();
  if (lineOpen && line_->ByteWaiting()) return;
  if (keyboard_ != nullptr && keyboard_->KeyWaiting()) return;

  pollfd handles[2];
  nfds_t count = 0;
  if (lineOpen && line_->WaitHandle() >= 0) handles[count++] = {line_->WaitHandle(), POLLIN, 0};
  if (keyboard_ != nullptr && keyboard_->WaitHandle() >= 0)
    handles[count++] = {keyboard_->WaitHandle(), POLLIN, 0};
  // Readiness, POLLHUP/POLLERR/POLLNVAL on the line, EINTR and the timeout all mean the
  // same here: return, and the loop looks at what changed.
  poll(handles, count, TimeoutMilliseconds());
}
