// SPDX-License-Identifier: MIT
// USERINFO.DAT: 19 lines that extend the DOOR.SYS of the same directory (start-up reads
// that one first), read by line number and written back in the same order.
#include "dropfiles/userinfo_dat.h"

#include "dropfiles/caller_record.h"
#include "dropfiles/check_drop_file.h"
#include "dropfiles/text_rules.h"
#include "platform/steps.h"

namespace lintel {

namespace {
constexpr int kLocationUserinfoDat = 75;
constexpr int kLocationWriteUserinfoDat = 9923;
}  // namespace

void ReadUserinfoDat() {
  LocationMarker marker(kLocationUserinfoDat);
  Caller.DropFileKind = DropFileKind::kUserinfoDat;
  CheckDropFileExists(Caller.DropFilePath, kLocationUserinfoDat);
  LineTable line = ReadLineTable(Caller.DropFilePath, 19, LineTrim::kBoth, &Caller.DropExtras);

  Caller.UserFullName = line[1];
  Caller.ConnectSpeed = line[2];
  Caller.UserinfoLine3 = line[3];
  Caller.UserinfoLine4 = line[4];
  Caller.ErrorCorrected = IsY(line[5]) ? 1 : 0;
  Caller.LogonStamp = line[6];
  // A stamp without a time keeps the logon time the DOOR.SYS beside it gave, so the
  // minutes used still count from a logon rather than from midnight.
  std::string logonTime = TrimBlanks(LeftOf(Caller.LogonStamp, 5));
  if (!logonTime.empty()) {
    Caller.LogonTimeText = logonTime;
    Caller.LogonMinutes = MinutesOfTimeText(logonTime);
  }
  Caller.UserinfoLine7 = line[7];
  Caller.TimeLeftAtStart = Int16Of(line[8]);
  Caller.UserinfoLine9 = line[9];
  Caller.UserinfoLine10 = Int16Of(line[10]);
  Caller.UserinfoLine11 = Int16Of(line[11]);
  Caller.UserinfoLine12 = line[12];
  Caller.UserinfoLine13 = Int16Of(line[13]);
  Caller.UserinfoLine14 = line[14];
  Caller.UserinfoLine15 = line[15];
  Caller.UserinfoLine16 = line[16];
  Caller.UserinfoLine17 = Int32Of(line[17]);
  Caller.UserinfoLine18 = Int32Of(line[18]);
  Caller.UserinfoLine19 = line[19];
}

void WriteUserinfoDat() {
  LocationMarker marker(kLocationWriteUserinfoDat);
  const CallerRecord& c = Caller;
  DropFileWriter out;
  out.Line(c.UserFullName);
  out.Line(c.ConnectSpeed);
  out.Line(c.UserinfoLine3);
  out.Line(c.UserinfoLine4);
  out.YesNo(c.ErrorCorrected == 1);
  out.Line(c.LogonStamp);
  out.Line(c.UserinfoLine7);
  out.Number(c.TimeLeftMinutes);
  out.Line(c.UserinfoLine9);
  out.Number(c.UserinfoLine10);
  out.Number(c.UserinfoLine11);
  out.Line(c.UserinfoLine12);
  out.Number(c.UserinfoLine13);
  out.Line(c.UserinfoLine14);
  out.Line(c.UserinfoLine15);
  out.Line(c.UserinfoLine16);
  out.Number(c.UserinfoLine17);
  out.Number(c.UserinfoLine18);
  out.Line(TrimBlanks(c.UserinfoLine19));
  out.ReplaceFile(c.DropFilePath, c.DropExtras);
}

}  // namespace lintel
