// Writers of the PCBoard families. Each starts from the record read at start, replaces
// only its listed fields and writes that one record in place: the rest of each file
// (the other callers' records, whatever PCBoard keeps past record 1) stays as it stands.
#include "dropfiles/putsys_pcboard.h"

#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/pcboard_records.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/steps.h"

namespace {
// A writer that runs before its reader finished (a hang-up during start-up) has no
// records to start from: it writes nothing rather than files of blanks.
void RequireRecordsRead(bool kindTwo) {
  bool read = Caller.UsersFileRecord.size() == kUsersFileRecordLength &&
              Caller.PcboardSysRecord.size() == kPcboardSysLength &&
              (!kindTwo || Caller.UsersSysRecord.size() == kUsersSysLength);
  if (!read) throw RuntimeFailure(kErrorBadFileNumber, "put", Caller.DropFilePath, "drop file was not read");
}

// Both kinds: in kind 2 the values came from USERS.SYS and are cut to these widths. A
// level or page length outside a byte is clamped, since wrapping would turn level 256
// into 0 and lock the caller out.
void WriteUsersFileRecord() {
  std::string record = Caller.UsersFileRecord;
  PutText(record, usersfile::kCity, Caller.CityState);
  PutText(record, usersfile::kDataPhone, Caller.DataPhone);
  PutText(record, usersfile::kHomePhone, Caller.HomePhone);
  PutText(record, usersfile::kLastCallDate, YymmddFromCallDate(Caller.LastCallDate));
  PutText(record, usersfile::kExpertMode, Caller.ExpertMode);
  PutText(record, usersfile::kProtocol, Caller.DefaultProtocol);
  PutText(record, usersfile::kLastFileScan, Caller.LastFileScanDate);
  PutByte(record, usersfile::kSecurityLevel, ClampToByte(Caller.SecurityLevel));
  PutInt16(record, usersfile::kTimesOn, Caller.TimesOn);
  PutByte(record, usersfile::kPageLength, ClampToByte(Caller.PageLength));
  PutInt16(record, usersfile::kUploads, Low16(Caller.UploadCount));
  PutInt16(record, usersfile::kDownloads, Low16(Caller.DownloadCount));
  PutText(record, usersfile::kComment, Caller.UserComment);
  PutText(record, usersfile::kExpirationDate, Caller.ExpirationDate);
  Pf().files->WriteRecord(Caller.UsersFilePath, kUsersFileRecordLength, Caller.UserRecordNumber, record);
}

void WritePcboardSysRecord(const std::string& path, bool kindOne) {
  std::string record = Caller.PcboardSysRecord;
  PutText(record, pcbsys::kLocalDisplay, FlagText(Caller.LocalDisplayOn));
  PutText(record, pcbsys::kPrinter, FlagText(Caller.PrinterOn));
  PutText(record, pcbsys::kPageBell, FlagText(Caller.PageBellOn));
  PutText(record, pcbsys::kCallerAlarm, FlagText(Caller.CallerAlarmOn));
  PutText(record, pcbsys::kSysopNext, Caller.SysopNextFlag);
  PutText(record, pcbsys::kGraphics, Caller.GraphicsText);
  PutText(record, pcbsys::kNodeChat, Caller.NodeChatText);
  PutInt16(record, pcbsys::kDownloadLimitK, Low16(Caller.DownloadLimitBytes / 1024));
  PutInt16(record, pcbsys::kMinutesUsed, Caller.MinutesUsed);
  PutInt16(record, pcbsys::kMinutesLeft, Caller.TimeLeftMinutes);
  if (kindOne) PutText(record, pcbsys::kBytes80, TrimBlanks(Caller.PcbSysBytes80));
  Pf().files->WriteRecord(path, kPcboardSysLength, 1, record);
}

void WriteUsersSysRecord() {
  std::string record = Caller.UsersSysRecord;
  PutByte(record, userssys::kUpdateByte, 1);
  PutText(record, userssys::kLastCallTime, CurrentTimeText() + " ");
  PutText(record, userssys::kProtocol, Caller.DefaultProtocol);
  PutInt16(record, userssys::kSecurityLevel, Low16(Caller.SecurityLevel));
  PutByte(record, userssys::kPageLength, ClampToByte(Caller.PageLength));
  PutInt16(record, userssys::kUploads, Low16(Caller.UploadCount));
  PutInt16(record, userssys::kDownloads, Low16(Caller.DownloadCount));
  PutInt32(record, userssys::kDailyDownloadBytes, Caller.DailyDownloadBytes);
  PutInt16(record, userssys::kElapsedTimeOn, Low16(Caller.ElapsedTimeOn + Caller.SysopTimeAdjust));
  PutInt16(record, userssys::kExpirationDay, static_cast<int16_t>(DayNumberOf(Caller.ExpirationDate)));
  PutInt16(record, userssys::kWord226, Caller.UsersSysWord226);
  PutInt32(record, userssys::kLong228, Caller.UsersSysLong228);
  PutInt32(record, userssys::kLong232, Caller.UsersSysLong232);
  PutByte(record, userssys::kByte236, ClampToByte(Caller.UsersSysByte236));
  PutInt32(record, userssys::kCounter250, Caller.UsersSysWord250);
  PutInt32(record, userssys::kMsgsLeft, Caller.MsgsLeft);
  Pf().files->WriteRecord(Caller.DropFilePath, kUsersSysLength, 1, record);
}
}  // namespace

void WritePcboardSys() {
  LocationMarker marker(9921);
  RequireRecordsRead(false);
  WriteUsersFileRecord();
  WritePcboardSysRecord(Caller.DropFilePath, true);
}

void WriteUsersSys() {
  LocationMarker marker(9924);
  RequireRecordsRead(true);
  WriteUsersFileRecord();
  marker.Set(180);
  WritePcboardSysRecord(PcboardSysPathOf(Caller.DropFilePath), false);
  marker.Set(9930);
  WriteUsersSysRecord();
}
