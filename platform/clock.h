// SPDX-License-Identifier: MIT
// Time as the door sees it. The real clock reads the local time; the fake one is set
// by a test and moves only when the program waits or polls.
#pragma once

#include <cstdint>

namespace lintel {

struct LocalDateTime {
  int year = 1993, month = 1, day = 1;  // month and day from 1
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  /// Local date and time of day.
  virtual LocalDateTime Now() const = 0;
  /// Milliseconds on a steady clock, for short intervals (escape-key time and the like).
  virtual int64_t SteadyMilliseconds() const = 0;
  /// Waits this long doing nothing else (real: sleeps; fake: advances).
  virtual void Sleep(int milliseconds) = 0;
};

/// hours * 3600 + minutes * 60 + seconds of the time of day.
inline int SecondsOfDay(const LocalDateTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

}  // namespace lintel
