// SPDX-License-Identifier: MIT
// The session's time bookkeeping across midnight and at the edges of its fields.
#include "framework/session_times.h"

#include <gtest/gtest.h>

#include "dropfiles/caller_record.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

class SessionTimesTest : public SessionTest {};

TEST_F(SessionTimesTest, CountsAcrossMidnightAndNeverGoesNegativeOrWraps) {
  // A positive sysopAdjust takes minutes away and a negative one gives them: 10 - 1 - 20 stops at
  // 0, and 32767 + 5 stays at 32767, the most an int16_t holds.
  struct Case {
    const char* name;
    int startMinutes, logonMinutes, nowHour, nowMinute, timeLeftAtStart, sysopAdjust;
    int minutesInDoor, minutesUsed, timeLeft;
  } cases[] = {
      {"plain", 10 * 60 + 31, 10 * 60 + 20, 10, 41, 60, 0, 10, 21, 50},
      {"across midnight", 23 * 60 + 50, 23 * 60 + 40, 0, 5, 60, 0, 15, 25, 45},
      {"logged on before midnight", 0, 23 * 60 + 58, 0, 3, 60, 0, 3, 5, 57},
      {"sysop took more than was left", 10 * 60, 10 * 60, 10, 1, 10, 20, 1, 1, 0},
      {"huge time plus a gift", 10 * 60, 10 * 60, 10, 0, 32767, -5, 0, 0, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTime(c.nowHour, c.nowMinute, 0);
    Caller.DoorStartMinutes = static_cast<int16_t>(c.startMinutes);
    Caller.LogonMinutes = static_cast<int16_t>(c.logonMinutes);
    Caller.TimeLeftAtStart = static_cast<int16_t>(c.timeLeftAtStart);
    Caller.SysopTimeAdjust = static_cast<int16_t>(c.sysopAdjust);
    // Across midnight a day is added: from 23:50 (1430) to 0:05 (5) is 5 - 1430 + 1440 = 15
    // minutes in the door. The time left falls by those minutes, not by the minutes since logon,
    // so 60 becomes 45 although 25 were used.
    UpdateSessionTimes();
    EXPECT_EQ(c.minutesInDoor, Caller.MinutesInDoor);
    EXPECT_EQ(c.minutesUsed, Caller.MinutesUsed);
    EXPECT_EQ(c.timeLeft, Caller.TimeLeftMinutes);
  }
}

}  // namespace

}  // namespace lintel
