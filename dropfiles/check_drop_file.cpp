// SPDX-License-Identifier: MIT
#include "dropfiles/check_drop_file.h"

#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "platform/sysop_trace.h"
#include "platform/system.h"
#include "platform/waiter.h"
#include "terminal/local_screen.h"

namespace lintel {

// Returns silently when the path opens for reading, so code after the call can count on that.
// Otherwise it clears the local screen, rings the bell, shows the error and traces the path and
// the reason for the sysop. It then waits for a key or the timeout before throwing, which leaves
// the message time to be read.
void CheckDropFileExists(const std::string& path, int location) {
  if (Pf().files->CanOpenForReading(path)) return;
  LocalScreen& screen = *Pf().screen;
  screen.SetColour(kGreyOnBlack);
  screen.Clear();
  Pf().system->Bell();
  screen.SetCursor(19, 20);
  screen.SetColour(kLightRedOnBlack);
  for (char c : std::string("Error reading System File!!")) screen.Teletype(static_cast<uint8_t>(c));
  TraceForSysop("Error reading System File!! " + DescribeFile(path) + ": " + WhyNotReadable(path));
  // Four seconds as WaitSeconds counts them, or until the sysop presses a key.
  WaitMillisecondsOrKey(4 * kCountedSecondMilliseconds);
  LocationMarker marker(location);
  throw RuntimeFailure(kErrorFileNotFound, "open", path, "cannot open the drop file");
}

}  // namespace lintel
