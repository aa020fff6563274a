// SPDX-License-Identifier: MIT
// The real clock: local time from the system, a monotonic count for intervals, and
// sleeps that end early when the carrier-lost notification is raised.
#pragma once

#include "platform/clock.h"

namespace lintel {

class PosixClock : public Clock {
 public:
  /// Local date and time of day (localtime_r), with milliseconds.
  LocalDateTime Now() const override;
  /// CLOCK_MONOTONIC in milliseconds.
  int64_t SteadyMilliseconds() const override;
  /// Sleeps the whole time through signals, but returns as soon as the carrier-lost
  /// notification is raised, so a hang-up is acted on within a fraction of a second.
  void Sleep(int milliseconds) override;

 private:
  // The local time of the last second asked for: the input loop asks several times a pass.
  mutable int64_t cachedSecond_ = -1;
  mutable LocalDateTime cached_;
};

}  // namespace lintel
