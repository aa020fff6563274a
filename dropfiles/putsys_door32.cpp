// Writer of DOOR32.SYS: the eleven lines as read, with the level and the minutes left
// of now, and what the reader kept beyond them.
#include "dropfiles/putsys_door32.h"

#include "dropfiles/caller_record.h"
#include "dropfiles/text_rules.h"
#include "platform/steps.h"

namespace {
constexpr int kLocationWriteDoor32Sys = 9925;
constexpr int kLevelLine = 8, kMinutesLine = 9;
}  // namespace

void WriteDoor32Sys() {
  LocationMarker marker(kLocationWriteDoor32Sys);
  const CallerRecord& c = Caller;
  DropFileWriter out;
  for (int n = 1; n <= 11; ++n) {
    if (n == kLevelLine) {
      out.Number(c.SecurityLevel);
    } else if (n == kMinutesLine) {
      out.Number(c.TimeLeftMinutes);
    } else {
      out.Line(c.Door32Lines[static_cast<size_t>(n - 1)]);
    }
  }
  out.ReplaceFile(c.DropFilePath, c.DropExtras);
}
