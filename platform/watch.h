// SPDX-License-Identifier: MIT
// The watch point: where sysops look in on this door from any terminal (driftwatch).
// It is shown every change of the local screen (it is one of the screen's mirrors),
// is told the door's state, and hands over the keys its viewers type: those are sysop
// keys, merged into the local keyboard (merged_keyboard.h). It never blocks the door.
#pragma once

#include <string>
#include <vector>

#include "platform/waiter.h"
#include "terminal/local_screen.h"
#include "terminal/watch_protocol.h"

namespace lintel {

class Watch : public ScreenMirror, public WaitSource {
 public:
  /// Starts taking viewers for this node. False, with the reason in whyNot, when it
  /// cannot; the door then runs on without it. Once only; later calls return the first answer.
  virtual bool Start(int node, std::string& whyNot) = 0;
  /// The state shown to viewers; sent only when it differs from the last one.
  virtual void Publish(const WatchState& state) = 0;
  /// The next viewer key, in the keyboard's form ("" when none).
  virtual std::string TakeKey() = 0;
  virtual bool KeyWaiting() = 0;
  /// Milliseconds until a viewer's partial escape sequence is decided, or -1.
  virtual int PendingMilliseconds() const { return -1; }
  /// Says goodbye to the viewers and stops taking new ones (the socket is removed).
  virtual void Stop() = 0;
};

}  // namespace lintel
