// SPDX-License-Identifier: MIT
// DOOR32.SYS, the drop file of the 32-bit BBS packages: eleven lines, the first two
// naming the line the BBS hands over (comm type and an open descriptor). The writer puts
// the eleven lines back as read, with the level and the minutes left of now, and what the
// reader kept beyond them.
#include "dropfiles/door32_sys.h"

#include "dropfiles/caller_record.h"
#include "dropfiles/check_drop_file.h"
#include "dropfiles/text_rules.h"
#include "platform/steps.h"

namespace lintel {

namespace {
constexpr int kLocationDoor32Sys = 140;
constexpr int16_t kCommLocal = 0;
constexpr int kLocationWriteDoor32Sys = 9925;
constexpr int kLevelLine = 8, kMinutesLine = 9;
}  // namespace

void ReadDoor32Sys() {
  LocationMarker marker(kLocationDoor32Sys);
  Caller.DropFileKind = DropFileKind::kDoor32Sys;
  CheckDropFileExists(Caller.DropFilePath, kLocationDoor32Sys);
  LineTable line = ReadLineTable(Caller.DropFilePath, 11, LineTrim::kBoth, &Caller.DropExtras);
  for (int n = 1; n <= 11; ++n) Caller.Door32Lines[static_cast<size_t>(n - 1)] = line[n];

  Caller.CommType = Int16Of(line[1]);
  Caller.CommHandle = Int32Of(line[2]);
  Caller.ConnectSpeed = line[3];
  Caller.LockedSpeed = line[3];
  if (Caller.CommType == kCommLocal) GoLocal();
  // Line 4, the BBS software's name and version, is only kept.
  Caller.UserRecordNumber = Int16Of(line[5]);
  Caller.UserFullName = line[6];
  Caller.AliasName = line[7];
  Caller.SecurityLevel = Int32Of(line[8]);
  Caller.TimeLeftAtStart = Int16Of(line[9]);
  // 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 MaxGfx: every one but plain text carries ANSI.
  Caller.GraphicsText = line[10];
  if (Int16Of(line[10]) >= 1) {
    Caller.AnsiOn = -1;
    Caller.ColourOn = -1;
  }
  Caller.NodeNumber = Int16Of(line[11]);

  Caller.LocalDisplayOn = -1;
  SetLogonTimeFromClock();
  Caller.TimesOn = 1;
  Caller.LastCallDate = "01-01-80";
}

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

}  // namespace lintel
