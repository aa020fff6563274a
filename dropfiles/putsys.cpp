// Writers of the text drop files: the caller record back into DropFilePath, line by
// line in the family's order, replacing the file whole (a failure leaves the old one).
// What the reader kept beyond the family's lines (DropExtras) goes back with them.
// They write TimeLeftMinutes and MinutesUsed as the framework last recomputed them.
// CHAIN.TXT and GTUSER.BBS have no writer: the BBS finds them as it wrote them.
#include "dropfiles/putsys.h"

#include "dropfiles/caller_record.h"
#include "dropfiles/text_rules.h"
#include "platform/steps.h"

namespace {
constexpr int kLocationWriteCallinfoBbs = 9917;
constexpr int kLocationWriteDoorSys = 9919;
constexpr int kLocationWriteDorinfo = 9920;
constexpr int kLocationWriteSfdoorsDat = 9922;
constexpr int kLocationWriteUserinfoDat = 9923;
constexpr int kLocationWriteTribbsSys = 9950;

// DORINFOx.DEF numbers carry a leading blank where a minus sign would stand.
std::string SignPlaceNumber(int64_t value) { return (value < 0 ? "" : " ") + NumberText(value); }
}  // namespace

void WriteDoorSys() {
  LocationMarker marker(kLocationWriteDoorSys);
  const CallerRecord& c = Caller;
  DropFileWriter out;
  out.Line(c.ComPortText);
  out.Line(c.ConnectSpeedText);
  out.Number(c.DataBits);
  out.Number(c.NodeNumber);
  out.Line(c.LockedSpeed);
  // These four flags count as on only at -1; any other value writes N.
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
  // Fields held as integers come out as plain decimals, without padding or a plus sign.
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

void WriteDorinfo() {
  LocationMarker marker(kLocationWriteDorinfo);
  const CallerRecord& c = Caller;
  DropFileWriter out;
  out.Line(TrimBlanks(c.DropBbsName));
  out.Line(c.DorSysopFirst);
  out.Line(c.DorSysopLast);
  out.Line(c.ConnectSpeed == "LOCAL" ? "COM0" : c.ComPortText);  // a local logon as read
  out.Line(c.BaudLineText);
  out.Line(c.NetworkText);
  out.Line(c.UserFirstName);
  out.Line(c.UserLastName);
  out.Line(c.CityState);
  out.Line(c.GraphicsText);
  out.Line(SignPlaceNumber(c.SecurityLevel));
  out.Line(SignPlaceNumber(c.TimeLeftMinutes));
  if (!c.DropLastLine.empty() || !c.DropExtras.lines.empty()) out.Line(c.DropLastLine);
  out.ReplaceFile(c.DropFilePath, c.DropExtras);
}

void WriteCallinfoBbs() {
  LocationMarker marker(kLocationWriteCallinfoBbs);
  const CallerRecord& c = Caller;
  DropFileWriter out;
  out.Line(c.UserFullName);
  out.Line(CallinfoCodeOfSpeed(c.ConnectSpeed));
  out.Line(c.CityState);
  out.Number(c.SecurityLevel);
  out.Number(c.TimeLeftMinutes);
  out.Line(c.GraphicsText);
  out.Line(c.Password);
  out.Number(c.UserRecordNumber);
  out.Number(c.MinutesUsed);
  out.Line(c.CallinfoLine10);
  out.Line(c.LogonStamp);
  out.Line(c.ConferencesJoined);
  out.Number(c.FilesToday);
  // The limit comes before today's count, the reverse of DOOR.SYS.
  out.Number(c.DownloadKLimit);
  out.Number(c.DownloadKToday);
  out.Number(c.CallinfoLine16);
  out.Line(c.HomePhone);
  out.Line(c.LastCallStamp);
  out.Line(c.ExpertMode);
  out.Line(c.DefaultProtocol);
  out.Line(c.LastFileScanDate);
  out.Number(c.TimesOn);
  out.Number(c.PageLength);
  out.Line(c.CallinfoLine24);
  out.Number(c.UploadCount);
  out.Number(c.DownloadCount);
  out.Line(c.CallinfoLine27);
  out.Line(c.ConnectionTypeText);
  out.Line(c.ComPortText);
  out.Line(c.BirthDate);
  out.Line(c.LockedSpeed);
  out.Line(c.CallinfoLine32);
  out.Line(c.ErrorCorrectionText);
  out.Line(c.CallinfoLine34);
  out.Number(c.NodeNumber);
  out.Line(c.CallinfoLine36);
  out.ReplaceFile(c.DropFilePath, c.DropExtras);
}

void WriteSfdoorsDat() {
  LocationMarker marker(kLocationWriteSfdoorsDat);
  const CallerRecord& c = Caller;
  DropFileWriter out;
  out.Number(c.UserRecordNumber);
  out.Line(c.UserFullName);
  out.Line(c.Password);
  out.Line(c.UserFirstName);
  // LOCAL is the word GoLocal stores; this family gets 0 for it. The match is exact, and other
  // speeds pass through.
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
  // This line takes TRUE or FALSE, so YesNo, which writes Y or N, does not fit.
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
  out.Number(c.TimeLeftMinutes);
  out.Line(c.HomePhone);
  out.Line(c.CityState);
  out.Line(c.BirthDate);
  out.Number(c.NodeNumber);
  out.Number(c.ComPort);
  out.Line(c.ConnectSpeed == "LOCAL" ? "0" : c.ConnectSpeed);
  // The two speeds are tested separately, since GoLocal sets only ConnectSpeed and LockedSpeed
  // keeps its own value.
  out.Line(c.LockedSpeed == "LOCAL" ? "0" : c.LockedSpeed);
  out.Line(c.TriLine15);
  out.YesNo(c.ErrorCorrected == -1);
  out.Line(c.DropBbsName);
  out.Line(c.SysopName);
  out.ReplaceFile(c.DropFilePath, c.DropExtras);
}
