// SPDX-License-Identifier: MIT
#include "platform/fake_watch.h"

#include <algorithm>

namespace lintel {

// Records what the door publishes and shows, and releases scripted viewer keys once the clock
// reaches their time. Press keeps the queue sorted, with equal times in call order, because
// KeyWaiting and TakeKey look only at its front.
void FakeWatch::Press(int64_t atMs, std::string key) {
  auto at = std::upper_bound(keys_.begin(), keys_.end(), atMs,
                             [](int64_t ms, const Press_& p) { return ms < p.atMs; });
  keys_.insert(at, Press_{atMs, std::move(key)});
}

void FakeWatch::Type(int64_t atMs, std::string_view text) {
  for (char c : text) Press(atMs, std::string(1, c));
}

bool FakeWatch::Start(int node, std::string& whyNot) {
  startNode = node;
  // On success whyNot keeps whatever the caller had in it.
  if (!startSucceeds) whyNot = startFailure;
  return startSucceeds;
}

void FakeWatch::Publish(const WatchState& state) {
  // Compares with the latest state only, so A, A, B, A is recorded as A, B, A.
  if (!states.empty() && states.back() == state) return;
  states.push_back(state);
  stateTimesMs.push_back(clock_.SteadyMilliseconds());
}

bool FakeWatch::KeyWaiting() { return !keys_.empty() && keys_.front().atMs <= clock_.SteadyMilliseconds(); }

std::string FakeWatch::TakeKey() {
  if (!KeyWaiting()) return "";
  std::string key = std::move(keys_.front().key);
  keys_.pop_front();
  return key;
}

void FakeWatch::Present(const ScreenCells& screen) {
  lastScreen = screen;
  ++frames;
}

}  // namespace lintel
