// SPDX-License-Identifier: MIT
// The status line kept current: the session's minutes, then rows 24 and 25 repainted.
#pragma once

namespace lintel {

/// UpdateSessionTimes, then PaintStatusLine when the local display is on and the status
/// line is not switched off.
void RefreshStatus();

}  // namespace lintel
