// SPDX-License-Identifier: MIT
// DOOR.SYS: 52 lines, read by line number into the caller record and written back in
// the same order (a short form ends after line 32 or 33, as the BBS wrote it).
#include "dropfiles/door_sys.h"

#include "dropfiles/caller_record.h"
#include "dropfiles/check_drop_file.h"
#include "dropfiles/text_rules.h"
#include "platform/steps.h"

namespace lintel {

namespace {
// Moves DOOR.SYS between the file and the shared Caller record. The reader checks the file at
// Caller.DropFilePath, loads up to 52 trimmed lines and also notes how far the text reached. The
// writer uses that note, together with any extra lines kept in DropExtras, to choose between a
// short form and all 52 lines. It therefore relies on a read having filled the record first.
constexpr int kLocationDoorSys = 30;
constexpr int kLocationWriteDoorSys = 9919;

// "MM/DD/YY" (any separators, a four-digit year too) as "MM-DD-YY": characters 1-2,
// 4-5 and the last two, whatever stands between them.
std::string DoorSysDate(std::string_view text) {
  std::string date(LeftOf(text, 2));
  date += "-";
  // The length test keeps substr from throwing on a start past the end of a short text.
  // "03/15/2026" gives "03-15-26", and an empty text gives "--".
  date += text.size() > 3 ? text.substr(3, 2) : std::string_view();
  date += "-";
  date += RightOf(text, 2);
  return date;
}
}  // namespace

void ReadDoorSys() {
  LocationMarker marker(kLocationDoorSys);
  Caller.DropFileKind = DropFileKind::kDoorSys;
  CheckDropFileExists(Caller.DropFilePath, kLocationDoorSys);
  LineTable line = ReadLineTable(Caller.DropFilePath, 52, LineTrim::kBoth, &Caller.DropExtras);
  // Counts up to the last line with text, so trailing blank lines do not make a short file look
  // long. A file with nothing in it leaves 0.
  Caller.DoorSysLastFilledLine = 0;
  for (int n = 1; n <= line.LinesRead(); ++n)
    if (!line[n].empty()) Caller.DoorSysLastFilledLine = static_cast<int16_t>(n);

  Caller.ComPortText = line[1];
  Caller.ComPort = ComPortOf(Caller.ComPortText);
  // Two copies: ConnectSpeedText goes back to the file as read, while ConnectSpeed serves the
  // session and may change.
  Caller.ConnectSpeedText = line[2];
  Caller.ConnectSpeed = line[2];
  // Comes after ConnectSpeed is filled from the file, since that assignment would overwrite a
  // speed set by going local.
  if (!IsComPortInRange(Caller.ComPort)) GoLocal();
  Caller.DataBits = Int16Of(line[3]);
  Caller.NodeNumber = Int16Of(line[4]);
  Caller.LockedSpeed = line[5];
  Caller.LocalDisplayOn = IsY(line[6]) ? -1 : 0;
  Caller.PrinterOn = IsY(line[7]) ? -1 : 0;
  Caller.PageBellOn = IsY(line[8]) ? -1 : 0;
  Caller.CallerAlarmOn = IsY(line[9]) ? -1 : 0;
  Caller.UserFullName = line[10];
  Caller.CityState = line[11];
  Caller.HomePhone = line[12];
  Caller.DataPhone = line[13];
  Caller.Password = line[14];
  Caller.SecurityLevel = Int32Of(line[15]);
  Caller.TimesOn = Int16Of(line[16]);
  Caller.LastCallDate = DoorSysDate(line[17]);
  Caller.SecondsLeftText = line[18];
  Caller.TimeLeftAtStart = Int16Of(line[19]);
  Caller.GraphicsText = line[20];
  Caller.ColourOn = line[20] == "GR" ? -1 : 0;
  Caller.PageLength = Int16Of(line[21]);
  Caller.ExpertMode = line[22];
  Caller.ConferencesJoined = line[23];
  Caller.ConferenceNumber = line[24];
  Caller.ExpirationDate = line[25];
  Caller.UserRecordNumber = Int16Of(line[26]);
  Caller.DefaultProtocol = line[27];
  Caller.UploadCount = Int32Of(line[28]);
  Caller.DownloadCount = Int32Of(line[29]);
  Caller.DownloadKToday = Int32Of(line[30]);
  Caller.DownloadKLimit = Int32Of(line[31]);
  Caller.BirthDate = line[32];
  Caller.MainDirPath = line[33];
  Caller.GeneralDirPath = line[34];
  Caller.SysopNameText = line[35];
  Caller.AliasName = line[36];
  Caller.EventTime = line[37];
  // This family stores 1 for yes, not the -1 of the flags above, and the writer tests for 1.
  // Changing one side alone would turn every yes into a no.
  Caller.ErrorCorrected = IsY(line[38]) ? 1 : 0;
  Caller.AnsiNgText = line[39];
  Caller.NetworkText = line[40];
  Caller.DefaultColour = Int16Of(line[41]);
  Caller.TimeCredits = Int16Of(line[42]);
  Caller.LastFileScanDate = line[43];
  Caller.LogonTimeText = line[44];
  Caller.LogonMinutes = MinutesOfTimeText(Caller.LogonTimeText);
  Caller.LastCallTime = line[45];
  Caller.MaxFilesPerDay = Int16Of(line[46]);
  Caller.FilesToday = Int32Of(line[47]);
  Caller.UploadK = Int32Of(line[48]);
  Caller.DownloadK = Int32Of(line[49]);
  Caller.UserComment = line[50];
  Caller.DoorsOpened = Int16Of(line[51]);
  Caller.MsgsLeft = Int16Of(line[52]);
  // Must follow the two logon assignments above, which would otherwise put the blank line's values
  // back over the clock's.
  if (Caller.LogonTimeText.empty()) SetLogonTimeFromClock();
}

void WriteDoorSys() {
  LocationMarker marker(kLocationWriteDoorSys);
  const CallerRecord& c = Caller;
  DropFileWriter out;
  out.Line(c.ComPortText);
  out.Line(c.ConnectSpeedText);
  out.Number(c.DataBits);
  out.Number(c.NodeNumber);
  out.Line(c.LockedSpeed);
  out.YesNo(c.LocalDisplayOn == -1);
  out.YesNo(c.PrinterOn == -1);
  out.YesNo(c.PageBellOn == -1);
  out.YesNo(c.CallerAlarmOn == -1);
  out.Line(c.UserFullName);
  out.Line(c.CityState);
  out.Line(c.HomePhone);
  out.Line(c.DataPhone);
  out.Line(c.Password);
  out.Number(c.SecurityLevel);
  out.Number(c.TimesOn);
  out.Line(c.LastCallDate);
  out.Line(c.SecondsLeftText);
  out.Number(c.TimeLeftMinutes);
  out.Line(c.GraphicsText);
  out.Number(c.PageLength);
  out.Line(c.ExpertMode);
  out.Line(c.ConferencesJoined);
  out.Line(TrimLeadingBlanks(c.ConferenceNumber));
  out.Line(c.ExpirationDate);
  out.Number(c.UserRecordNumber);
  out.Line(c.DefaultProtocol);
  out.Number(c.UploadCount);
  out.Number(c.DownloadCount);
  out.Number(c.DownloadKToday);
  out.Number(c.DownloadKLimit);
  out.Line(c.BirthDate);
  // The short forms end after line 32 or 33 when a path is empty. A file that has text
  // after the empty path, or lines past 52, goes on to line 52: ending it there would
  // drop what the BBS wrote.
  bool shortForm = c.DropExtras.lines.empty();
  if (shortForm && c.MainDirPath.empty() && c.DoorSysLastFilledLine <= 33)
    return out.ReplaceFile(c.DropFilePath, c.DropExtras);
  out.Line(c.MainDirPath);
  if (shortForm && c.GeneralDirPath.empty() && c.DoorSysLastFilledLine <= 34)
    return out.ReplaceFile(c.DropFilePath, c.DropExtras);
  out.Line(c.GeneralDirPath);
  out.Line(c.SysopNameText);
  out.Line(c.AliasName);
  out.Line(c.EventTime);
  out.YesNo(c.ErrorCorrected == 1);
  out.Line(c.AnsiNgText);
  out.Line(c.NetworkText);
  out.Number(c.DefaultColour);
  out.Number(c.TimeCredits);
  out.Line(c.LastFileScanDate);
  out.Line(c.LogonTimeText);
  out.Line(c.LastCallTime);
  out.Number(c.MaxFilesPerDay);
  out.Number(c.FilesToday);
  out.Number(c.UploadK);
  out.Number(c.DownloadK);
  out.Line(c.UserComment);
  out.Number(c.DoorsOpened);
  out.Number(c.MsgsLeft);
  out.ReplaceFile(c.DropFilePath, c.DropExtras);
}

}  // namespace lintel
