// SPDX-License-Identifier: MIT
#include "framework/session_times.h"

#include <algorithm>

#include "dropfiles/caller_record.h"
#include "platform/clock.h"
#include "platform/platform.h"

namespace lintel {

int32_t SecondsSinceMidnight() { return SecondsOfDay(Pf().clock->Now()); }

void UpdateSessionTimes() {
  LocalDateTime now = Pf().clock->Now();
  int nowMinutes = now.hour * 60 + now.minute;
  if (nowMinutes < Caller.DoorStartMinutes) nowMinutes += 1440;
  Caller.NowMinutes = static_cast<int16_t>(nowMinutes);
  Caller.MinutesInDoor = static_cast<int16_t>(nowMinutes - Caller.DoorStartMinutes);
  int used = nowMinutes - Caller.LogonMinutes;
  if (used < 0) used += 1440;
  Caller.MinutesUsed = static_cast<int16_t>(used);
  // Held to the field's width: a drop file's 32767 minutes plus the sysop's gift must
  // not wrap into a negative time left.
  int left = Caller.TimeLeftAtStart - Caller.SysopTimeAdjust - Caller.MinutesInDoor;
  Caller.TimeLeftMinutes = static_cast<int16_t>(left < 1 ? 0 : std::min(left, 32767));
}

}  // namespace lintel
