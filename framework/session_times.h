// SPDX-License-Identifier: MIT
// The session's clock figures: seconds since midnight and the caller's minutes.
#pragma once

#include <cstdint>

namespace lintel {

/// The clock's seconds since midnight.
int32_t SecondsSinceMidnight();
/// The caller's minutes (now, used, left) from the clock and the sysop's adjustments.
void UpdateSessionTimes();

}  // namespace lintel
