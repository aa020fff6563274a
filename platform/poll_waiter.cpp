// One poll() per pass of the input loop: no busy waiting, and no second of the clock
// skipped, since the timeout ends just after the next second begins.
#include "platform/poll_waiter.h"

#include <poll.h>

#include <algorithm>
#include <vector>

#include "platform/steps.h"

int PollWaiter::TimeoutMilliseconds(unsigned sources, int64_t deadlineMs) const {
  int timeout = 1000 - clock_.Now().millisecond + 1;
  if (keyboard_ != nullptr && (sources & kKeyboard) != 0) {
    int pending = keyboard_->PendingMilliseconds();
    if (pending >= 0 && pending < timeout) timeout = pending;
  }
  int64_t left = deadlineMs - clock_.SteadyMilliseconds();
  if (left < timeout) timeout = static_cast<int>(std::max<int64_t>(left, 0));
  return timeout;
}

void PollWaiter::Wait(unsigned sources, int64_t deadlineMs) {
  for (WaitSource* source : sources_) source->Serve();
  if (CarrierLostRaised()) return;
  // Output waiting for a slow caller goes on whatever the wait is for.
  int pendingOutput = -1;
  if (line_ != nullptr) {
    line_->SendPending();
    pendingOutput = line_->PendingOutputHandle();
  }
  bool lineOpen = (sources & kLine) != 0 && line_ != nullptr && line_->IsOpen();
  bool keys = (sources & kKeyboard) != 0 && keyboard_ != nullptr;
  if (CarrierLostRaised()) return;
  if (lineOpen && line_->ByteWaiting()) return;
  if (keys && keyboard_->KeyWaiting()) return;
  int timeout = TimeoutMilliseconds(sources, deadlineMs);
  if (timeout == 0) return;

  std::vector<pollfd> handles;
  if (lineOpen && line_->WaitHandle() >= 0) handles.push_back({line_->WaitHandle(), POLLIN, 0});
  if (pendingOutput >= 0) {
    if (!handles.empty() && handles[0].fd == pendingOutput) {
      handles[0].events |= POLLOUT;
    } else {
      handles.push_back({pendingOutput, POLLOUT, 0});
    }
  }
  if (keys && keyboard_->WaitHandle() >= 0) handles.push_back({keyboard_->WaitHandle(), POLLIN, 0});
  std::vector<WaitHandle> more;
  for (WaitSource* source : sources_) source->AddWaitHandles(more);
  for (const WaitHandle& handle : more) {
    auto events = static_cast<short>((handle.readable ? POLLIN : 0) | (handle.writable ? POLLOUT : 0));
    handles.push_back({handle.fd, events, 0});
  }
  // Readiness, POLLHUP/POLLERR/POLLNVAL on the line, EINTR and the timeout all mean the
  // same here: return, and the loop looks at what changed (and sends what is queued).
  poll(handles.data(), handles.size(), timeout);
  for (WaitSource* source : sources_) source->Serve();
}
