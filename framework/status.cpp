// SPDX-License-Identifier: MIT
#include "framework/status.h"

#include "dropfiles/caller_record.h"
#include "framework/session_times.h"
#include "framework/state.h"
#include "framework/status_line.h"
#include "platform/steps.h"

namespace lintel {

void RefreshStatus() {
  {
    LocationMarker marker(22222);
    UpdateSessionTimes();
  }
  if (Caller.LocalDisplayOn != 0 && Console.StatusLineOff == 0) {
    LocationMarker marker(22223);
    PaintStatusLine();
  }
}

}  // namespace lintel
