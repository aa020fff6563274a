// SPDX-License-Identifier: MIT
// A watch point for tests: it records what the door shows and tells it, and delivers
// scripted viewer keys when the fake clock reaches their time.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/watch.h"

namespace lintel {

class FakeWatch : public Watch {
 public:
  explicit FakeWatch(const Clock& clock) : clock_(clock) {}
  /// A viewer presses this key (one character or "\0" + scan code) at steady time atMs.
  void Press(int64_t atMs, std::string key);
  void Type(int64_t atMs, std::string_view text);
  int64_t NextEventMs() const { return keys_.empty() ? -1 : keys_.front().atMs; }

  bool Start(int node, std::string& whyNot) override;
  void Publish(const WatchState& state) override;
  std::string TakeKey() override;
  bool KeyWaiting() override;
  void Stop() override { ++stops; }
  void Present(const ScreenCells& screen) override;
  void Bell() override { ++bells; }
  void AddWaitHandles(std::vector<WaitHandle>&) const override {}
  void Serve() override {}
  /// The next scripted key: a real watch point's poll() wakes the door for it.
  int64_t ServeByMs() const override { return keys_.empty() ? Waiter::kNoDeadline : keys_.front().atMs; }

  /// What Start answers; startNode is what it was given (-1: never started).
  bool startSucceeds = true;
  std::string startFailure = "watch directory refused";
  int startNode = -1;
  std::vector<WatchState> states;     // every different state published, in order
  std::vector<int64_t> stateTimesMs;  // the steady time each was published at
  ScreenCells lastScreen;
  int frames = 0, bells = 0, stops = 0;

 private:
  struct Press_ {
    int64_t atMs;
    std::string key;
  };
  const Clock& clock_;
  std::deque<Press_> keys_;
};

}  // namespace lintel
