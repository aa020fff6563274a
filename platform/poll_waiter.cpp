// SPDX-License-Identifier: MIT
// One poll() per wait, until the caller's deadline: no busy waiting, and no wake-up for
// nothing (the caller names the next second anything is due). What is known needs no system call:
// input already buffered returns at once, and what poll() found is handed back to the
// line, the keyboard and the other sources, so none of them reads or accepts for nothing.
#include "platform/poll_waiter.h"

#include <poll.h>

#include <algorithm>
#include <vector>

#include "platform/hangup_signals.h"
#include "platform/steps.h"

namespace lintel {

namespace {
constexpr short kInputEvents = POLLIN | POLLPRI | POLLHUP | POLLERR | POLLNVAL;
constexpr int kPendingOutputMilliseconds = 1000;
constexpr int64_t kLongestPoll = 24 * 3600 * 1000;  // fits poll()'s int
}  // namespace

int PollWaiter::TimeoutMilliseconds(unsigned sources, int64_t deadlineMs) const {
  // Output queued for a slow caller is looked at once a second: its stall is timed.
  int timeout = line_ != nullptr && line_->PendingOutputHandle() >= 0 ? kPendingOutputMilliseconds : -1;
  auto shorten = [&timeout](int64_t milliseconds) {
    if (timeout < 0 || milliseconds < timeout) timeout = static_cast<int>(std::max<int64_t>(milliseconds, 0));
  };
  if (keyboard_ != nullptr && (sources & kKeyboard) != 0) {
    int pending = keyboard_->PendingMilliseconds();
    if (pending >= 0) shorten(pending);
  }
  for (const WaitSource* source : sources_) deadlineMs = std::min(deadlineMs, source->ServeByMs());
  if (deadlineMs != kNoDeadline)
    shorten(std::min<int64_t>(deadlineMs - clock_.SteadyMilliseconds(), kLongestPoll));
  return timeout;
}

void PollWaiter::Wait(unsigned sources, int64_t deadlineMs) {
  if (CarrierLostRaised()) return;
  bool lineOpen = (sources & kLine) != 0 && line_ != nullptr && line_->IsOpen();
  bool keys = (sources & kKeyboard) != 0 && keyboard_ != nullptr;
  // Keys already buffered are taken before anything goes out, so that the echoes of a
  // burst of them leave in one write.
  if (lineOpen && line_->InputBuffered()) return;
  if (keys && keyboard_->KeyBuffered()) return;
  // Output waiting for a slow caller goes on whatever the wait is for.
  int pendingOutput = -1;
  if (line_ != nullptr) {
    line_->SendPending();
    pendingOutput = line_->PendingOutputHandle();
  }
  if (CarrierLostRaised()) return;
  int timeout = TimeoutMilliseconds(sources, deadlineMs);
  if (timeout == 0) return;

  std::vector<pollfd> handles;
  int lineAt = -1, keysAt = -1;
  if (lineOpen && line_->WaitHandle() >= 0) {
    lineAt = static_cast<int>(handles.size());
    handles.push_back({line_->WaitHandle(), POLLIN, 0});
  }
  if (pendingOutput >= 0) {
    if (lineAt >= 0 && handles[lineAt].fd == pendingOutput) {
      handles[lineAt].events |= POLLOUT;
    } else {
      handles.push_back({pendingOutput, POLLOUT, 0});
    }
  }
  if (keys && keyboard_->WaitHandle() >= 0) {
    keysAt = static_cast<int>(handles.size());
    handles.push_back({keyboard_->WaitHandle(), POLLIN, 0});
  }
  // A hang-up signal between the look at the notification above and poll() wakes it too.
  int signalAt = -1;
  if (HangupWakeHandle() >= 0) {
    signalAt = static_cast<int>(handles.size());
    handles.push_back({HangupWakeHandle(), POLLIN, 0});
  }
  std::vector<WaitHandle> more;
  std::vector<size_t> firstOf;  // each source's first handle in more
  for (WaitSource* source : sources_) {
    firstOf.push_back(more.size());
    source->AddWaitHandles(more);
  }
  firstOf.push_back(more.size());
  const size_t moreAt = handles.size();
  for (const WaitHandle& handle : more) {
    auto events = static_cast<short>((handle.readable ? POLLIN : 0) | (handle.writable ? POLLOUT : 0));
    handles.push_back({handle.fd, events, 0});
  }
  // Readiness, POLLHUP/POLLERR/POLLNVAL on the line, EINTR and the timeout all mean the
  // same here: return, and the loop looks at what changed (and sends what is queued).
  bool polled = poll(handles.data(), handles.size(), timeout) >= 0;
  if (polled && signalAt >= 0 && handles[signalAt].revents != 0) DrainHangupWake();
  if (polled && lineAt >= 0) line_->NoteReadiness((handles[lineAt].revents & kInputEvents) != 0);
  if (polled && keysAt >= 0) keyboard_->NoteReadiness((handles[keysAt].revents & kInputEvents) != 0);
  for (size_t i = 0; i < more.size(); ++i) more[i].ready = polled && handles[moreAt + i].revents != 0;
  for (size_t s = 0; s < sources_.size(); ++s) {
    std::span<const WaitHandle> own(more.data() + firstOf[s], firstOf[s + 1] - firstOf[s]);
    sources_[s]->ServeReady(own);
  }
}

}  // namespace lintel
