// SPDX-License-Identifier: MIT
// SFDOORS.DAT: 33 lines, read by line number and written back in the same order; the
// logon time is seconds since midnight (line 15).
#include "dropfiles/sfdoors_dat.h"

#include "dropfiles/caller_record.h"
#include "dropfiles/check_drop_file.h"
#include "dropfiles/text_rules.h"
#include "platform/steps.h"

namespace lintel {

namespace {
constexpr int kLocationSfdoorsDat = 120;
constexpr int kLocationWriteSfdoorsDat = 9922;
}  // namespace

void ReadSfdoorsDat() {
  LocationMarker marker(kLocationSfdoorsDat);
  Caller.DropFileKind = DropFileKind::kSfdoorsDat;
  Caller.LocalDisplayOn = -1;
  Caller.LastCallDate = TodayDateText();
  SetLogonTimeFromClock();  // line 15 replaces the text, not the minutes
  Caller.TimesOn = 1;
  CheckDropFileExists(Caller.DropFilePath, kLocationSfdoorsDat);
  LineTable line = ReadLineTable(Caller.DropFilePath, 33, LineTrim::kBoth, &Caller.DropExtras);

  Caller.UserRecordNumber = Int16Of(line[1]);
  Caller.UserFullName = line[2];
  Caller.Password = line[3];
  Caller.UserFirstName = line[4];
  Caller.ConnectSpeed = LeadingNumber(line[5]) == 0 ? "LOCAL" : line[5];
  Caller.ComPort = Int16Of(line[6]);
  Caller.TimeLeftAtStart = Int16Of(line[7]);
  Caller.SfLine8 = Int32Of(line[8]);
  Caller.SfLine9 = line[9];
  Caller.SfLine10 = line[10];
  if (EqualsIgnoringCase(line[10], "TRUE")) {
    Caller.AnsiOn = -1;
    Caller.ColourOn = -1;
  }
  Caller.SecurityLevel = Int32Of(line[11]);
  Caller.UploadCount = Int32Of(line[12]);
  Caller.DownloadCount = Int32Of(line[13]);
  Caller.TimeLimitMinutes = Int16Of(line[14]);
  Caller.LogonSeconds = Int32Of(line[15]);
  Caller.LogonTimeText =
      NumberText(Caller.LogonSeconds / 3600) + ":" + NumberText(Caller.LogonSeconds % 3600 / 60);
  Caller.SfLine16 = Int32Of(line[16]);
  Caller.SfLine17 = line[17];
  Caller.SfLine18 = line[18];
  Caller.SfLine19 = line[19];
  Caller.SfLine20 = line[20];
  if (EqualsIgnoringCase(line[21], "TRUE")) Caller.ErrorCorrected = 1;
  Caller.SfLine22 = line[22];
  Caller.SfLine23 = line[23];
  Caller.NodeNumber = Int16Of(line[24]);
  Caller.SfLine25 = Int32Of(line[25]);
  Caller.FilesToday = Int32Of(line[26]);
  Caller.DownloadKLimit = Int32Of(line[27]);
  Caller.DownloadKToday = Int32Of(line[28]);
  Caller.UploadK = Int32Of(line[29]);
  Caller.DownloadK = Int32Of(line[30]);
  Caller.HomePhone = line[31];
  Caller.CityState = line[32];
  if (!line[33].empty()) Caller.DropLastLine = line[33];
}

void WriteSfdoorsDat() {
  LocationMarker marker(kLocationWriteSfdoorsDat);
  const CallerRecord& c = Caller;
  DropFileWriter out;
  out.Number(c.UserRecordNumber);
  out.Line(c.UserFullName);
  out.Line(c.Password);
  out.Line(c.UserFirstName);
  out.Line(c.ConnectSpeed == "LOCAL" ? "0" : c.ConnectSpeed);
  out.Number(c.ComPort);
  out.Number(c.TimeLeftMinutes);
  out.Number(c.SfLine8);
  out.Line(c.SfLine9);
  out.Line(c.SfLine10);
  out.Number(c.SecurityLevel);
  out.Number(c.UploadCount);
  out.Number(c.DownloadCount);
  out.Number(c.TimeLimitMinutes);
  out.Number(c.LogonSeconds);
  out.Number(c.SfLine16);
  out.Line(c.SfLine17);
  out.Line(c.SfLine18);
  out.Line(c.SfLine19);
  out.Line(c.SfLine20);
  out.Line(c.ErrorCorrected == 1 ? "TRUE" : "FALSE");
  out.Line(c.SfLine22);
  out.Line(c.SfLine23);
  out.Number(c.NodeNumber);
  out.Number(c.SfLine25);
  out.Number(c.FilesToday);
  out.Number(c.DownloadKLimit);
  out.Number(c.DownloadKToday);
  out.Number(c.UploadK);
  out.Number(c.DownloadK);
  out.Line(c.HomePhone);
  out.Line(c.CityState);
  if (!c.DropLastLine.empty() || !c.DropExtras.lines.empty()) out.Line(c.DropLastLine);
  out.ReplaceFile(c.DropFilePath, c.DropExtras);
}

}  // namespace lintel
