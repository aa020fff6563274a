// SPDX-License-Identifier: MIT
// TRIBBS.SYS: 18 lines, read with their blanks and written back in the same order.
#include "dropfiles/tribbs_sys.h"

#include "dropfiles/caller_record.h"
#include "dropfiles/check_drop_file.h"
#include "dropfiles/text_rules.h"
#include "platform/steps.h"

namespace lintel {

namespace {
// Moves the file's fields into the shared Caller record and back out by position. The order of the
// output calls in WriteTribbsSys is the format: each must match the line number ReadTribbsSys
// takes that field from. Both functions set their location marker before doing anything else, and
// the extras kept by the reader are handed back by the writer.
constexpr int kLocationTribbsSys = 73;
constexpr int kLocationWriteTribbsSys = 9950;
}  // namespace

void ReadTribbsSys() {
  LocationMarker marker(kLocationTribbsSys);
  Caller.DropFileKind = DropFileKind::kTribbsSys;
  CheckDropFileExists(Caller.DropFilePath, kLocationTribbsSys);
  // Taken as read: the writer puts every kept line back with its blanks.
  LineTable line = ReadLineTable(Caller.DropFilePath, 18, LineTrim::kNone, &Caller.DropExtras);

  Caller.UserRecordNumber = Int16Of(line[1]);
  Caller.UserFullName = line[2];
  // "Ada Quill" gives "Ada"; a name without a blank leaves UserFirstName as it was.
  if (size_t blank = line[2].find(' '); blank != std::string::npos)
    Caller.UserFirstName = line[2].substr(0, blank);
  Caller.Password = line[3];
  Caller.SecurityLevel = Int32Of(line[4]);
  Caller.ExpertMode = TrimBlanks(line[5]);
  // On is stored as -1, the exact value the writer tests for; a 1 here would be written back as
  // "N".
  Caller.AnsiOn = IsY(TrimBlanks(line[6])) ? -1 : 0;
  Caller.TimeLeftAtStart = Int16Of(line[7]);
  Caller.HomePhone = line[8];
  Caller.CityState = line[9];
  Caller.BirthDate = line[10];
  Caller.NodeNumber = Int16Of(line[11]);
  Caller.ComPort = Int16Of(line[12]);
  Caller.ConnectSpeed = line[13] == "0" ? "LOCAL" : line[13];
  // Needs ConnectSpeed set first, since "0" takes its value: when both lines are "0", both fields
  // become "LOCAL".
  Caller.LockedSpeed = line[14] == "0" ? Caller.ConnectSpeed : line[14];
  Caller.TriLine15 = line[15];
  Caller.ErrorCorrected = IsY(TrimBlanks(line[16])) ? -1 : 0;
  Caller.DropBbsName = line[17];
  Caller.SysopName = TrimBlanks(line[18]);

  Caller.LocalDisplayOn = -1;
  SetLogonTimeFromClock();
  Caller.TimesOn = 1;
  Caller.LastCallDate = "01-01-80";
}

void WriteTribbsSys() {
  LocationMarker marker(kLocationWriteTribbsSys);
  const CallerRecord& c = Caller;
  DropFileWriter out;
  out.Number(c.UserRecordNumber);
  out.Line(c.UserFullName);
  out.Line(c.Password);
  out.Number(c.SecurityLevel);
  out.Line(c.ExpertMode);
  out.YesNo(c.AnsiOn == -1);
  // Taken from TimeLeftMinutes, not from the TimeLeftAtStart that the reader filled.
  out.Number(c.TimeLeftMinutes);
  out.Line(c.HomePhone);
  out.Line(c.CityState);
  out.Line(c.BirthDate);
  out.Number(c.NodeNumber);
  out.Number(c.ComPort);
  // Reverses the reader's mapping, so a local session goes back to the file as "0".
  out.Line(c.ConnectSpeed == "LOCAL" ? "0" : c.ConnectSpeed);
  out.Line(c.LockedSpeed == "LOCAL" ? "0" : c.LockedSpeed);
  out.Line(c.TriLine15);
  out.YesNo(c.ErrorCorrected == -1);
  out.Line(c.DropBbsName);
  out.Line(c.SysopName);
  out.ReplaceFile(c.DropFilePath, c.DropExtras);
}

}  // namespace lintel
