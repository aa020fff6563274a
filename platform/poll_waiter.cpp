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
  for (WaitSource* source : sources_) source->Serve();
  if (CarrierLostRaised()) return;
  bool lineOpen = line_ != nullptr && line_->IsOpen();
  if (lineOpen && line_->ByteWaiting()) return;
  if (keyboard_ != nullptr && keyboard_->KeyWaiting()) return;

  std::vector<pollfd> handles;
  if (lineOpen && line_->WaitHandle() >= 0) handles.push_back({line_->WaitHandle(), POLLIN, 0});
  if (keyboard_ != nullptr && keyboard_->WaitHandle() >= 0)
    handles.push_back({keyboard_->WaitHandle(), POLLIN, 0});
  std::vector<WaitHandle> more;
  for (WaitSource* source : sources_) source->AddWaitHandles(more);
  for (const WaitHandle& handle : more) {
    auto events = static_cast<short>((handle.readable ? POLLIN : 0) | (handle.writable ? POLLOUT : 0));
    handles.push_back({handle.fd, events, 0});
  }
  // Readiness, POLLHUP/POLLERR/POLLNVAL on the line, EINTR and the timeout all mean the
  // same here: return, and the loop looks at what changed.
  poll(handles.data(), handles.size(), TimeoutMilliseconds());
  for (WaitSource* source : sources_) source->Serve();
}
