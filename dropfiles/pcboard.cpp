// SPDX-License-Identifier: MIT
// The PCBoard families: PCBOARD.SYS (kind 1) and USERS.SYS (kind 2), each with
// PCBOARD.DAT and the caller's record in the PCBoard users file. The readers keep the
// bytes read in the caller record; the writers start from them, replace only their own
// fields and write each record in place, so the rest of each file (the other callers'
// records, whatever PCBoard keeps past record 1) stays as it stands.
#include "dropfiles/pcboard.h"

#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/check_drop_file.h"
#include "dropfiles/pcboard_records.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "platform/system.h"
#include "platform/waiter.h"
#include "terminal/local_screen.h"

namespace lintel {

namespace {
constexpr int kPcbDatLines = 119;
constexpr int kUsersFileLine = 29;

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The session ends before it starts when PCBoard gives no connect speed: no screen, no
// write-back.
void TakeSpeeds(const std::string& record) {
  Caller.ConnectSpeed = UpperCase(FieldText(record, pcbsys::kConnectSpeed));
  Caller.LockedSpeed = FieldText(record, pcbsys::kLockedSpeed);
  if (Caller.ConnectSpeed.empty()) throw ProgramExit{0};
}

// The PCBOARD.SYS fields past the speeds; kind 1 also takes the password, the four
// bytes at 80 and the full name, which kind 2 gets from USERS.SYS or does not keep.
void TakePcboardSysFields(const std::string& record, bool kindOne) {
  Caller.LocalDisplayOn = FlagFromText(FieldBytes(record, pcbsys::kLocalDisplay));
  Caller.PrinterOn = FlagFromText(FieldBytes(record, pcbsys::kPrinter));
  Caller.PageBellOn = FlagFromText(FieldBytes(record, pcbsys::kPageBell));
  Caller.CallerAlarmOn = FlagFromText(FieldBytes(record, pcbsys::kCallerAlarm));
  Caller.SysopNextFlag = FieldText(record, pcbsys::kSysopNext);
  Caller.ErrorCorrected = FieldBytes(record, pcbsys::kErrorCorrected) == "-1" ? 1 : 0;
  bool graphics = FieldBytes(record, pcbsys::kGraphics) == "Y";
  Caller.GraphicsText = graphics ? "Y" : "N";
  Caller.ColourOn = graphics ? -1 : 0;
  Caller.NodeChatText = FieldBytes(record, pcbsys::kNodeChat);
  Caller.UserRecordNumber = GetInt16(record, pcbsys::kUserRecordNumber);
  Caller.UserFirstName = FieldText(record, pcbsys::kFirstName);
  if (kindOne) Caller.Password = FieldText(record, pcbsys::kPassword);
  Caller.LogonMinutes = GetInt16(record, pcbsys::kLogonMinutes);
  Caller.LogonTimeText = FieldBytes(record, pcbsys::kLogonTime);
  Caller.DownloadLimitBytes = int32_t{GetInt16(record, pcbsys::kDownloadLimitK)} * 1024;
  Caller.ConferenceNumber = FieldBytes(record, pcbsys::kConference);
  if (kindOne) {
    Caller.PcbSysBytes80 = FieldBytes(record, pcbsys::kBytes80);
    Caller.UserFullName = FieldText(record, pcbsys::kFullName);
  }
  Caller.TimeLeftAtStart = GetInt16(record, pcbsys::kMinutesLeft);
  Caller.NodeNumber = GetByte(record, pcbsys::kNodeNumber);
  uint8_t port = GetByte(record, pcbsys::kComPort);
  Caller.ComPort = (port >= '0' && port <= '9') ? port - '0' : 0;
}

// The caller's users file record; only the dates when the rest comes from USERS.SYS.
void ReadUsersFileRecord(bool kindOne) {
  const std::string& record = Caller.UsersFileRecord =
      Pf().files->ReadRecord(Caller.UsersFilePath, kUsersFileRecordLength, Caller.UserRecordNumber);
  Caller.LastCallDate = CallDateFromYymmdd(FieldBytes(record, usersfile::kLastCallDate));
  Caller.LastFileScanDate = FieldBytes(record, usersfile::kLastFileScan);
  Caller.ExpirationDate = FieldBytes(record, usersfile::kExpirationDate);
  if (!kindOne) return;
  Caller.CityState = FieldText(record, usersfile::kCity);
  Caller.DataPhone = FieldText(record, usersfile::kDataPhone);
  Caller.HomePhone = FieldText(record, usersfile::kHomePhone);
  Caller.ExpertMode = FieldText(record, usersfile::kExpertMode);
  Caller.DefaultProtocol = FieldText(record, usersfile::kProtocol);
  Caller.SecurityLevel = GetByte(record, usersfile::kSecurityLevel);
  Caller.TimesOn = GetInt16(record, usersfile::kTimesOn);
  Caller.PageLength = GetByte(record, usersfile::kPageLength);
  Caller.UploadCount = GetInt16(record, usersfile::kUploads);
  Caller.DownloadCount = GetInt16(record, usersfile::kDownloads);
  Caller.UserComment = FieldBytes(record, usersfile::kComment);
  Caller.ElapsedTimeOn = GetInt16(record, usersfile::kElapsedTimeOn);
}

void TakeUsersSysFields(const std::string& record) {
  Caller.UserFullName = FieldTextNulsBlank(record, userssys::kFullName);
  Caller.CityState = FieldTextNulsBlank(record, userssys::kCity);
  Caller.Password = FieldTextNulsBlank(record, userssys::kPassword);
  Caller.DataPhone = FieldText(record, userssys::kDataPhone);
  Caller.HomePhone = FieldText(record, userssys::kHomePhone);
  Caller.ExpertMode = GetByte(record, userssys::kExpert) == 1 ? "Y" : "N";
  Caller.DefaultProtocol = FieldText(record, userssys::kProtocol);
  Caller.SecurityLevel = GetInt16(record, userssys::kSecurityLevel);
  Caller.TimesOn = GetInt16(record, userssys::kTimesOn);
  Caller.PageLength = GetByte(record, userssys::kPageLength);
  Caller.UploadCount = GetInt16(record, userssys::kUploads);
  Caller.DownloadCount = GetInt16(record, userssys::kDownloads);
  Caller.DailyDownloadBytes = GetInt32(record, userssys::kDailyDownloadBytes);
  Caller.UserComment = FieldTextNulsBlank(record, userssys::kComment);
  Caller.ElapsedTimeOn = GetInt16(record, userssys::kElapsedTimeOn);
  Caller.UsersSysWord226 = GetInt16(record, userssys::kWord226);
  Caller.UsersSysLong228 = GetInt32(record, userssys::kLong228);
  Caller.UsersSysLong232 = GetInt32(record, userssys::kLong232);
  Caller.UsersSysByte236 = GetByte(record, userssys::kByte236);
  Caller.UsersSysWord250 = Low16(GetInt32(record, userssys::kCounter250));
  Caller.MsgsLeft = Low16(GetInt32(record, userssys::kMsgsLeft));
}

// Kind 2 with a short PCBOARD.SYS: a word to the sysop, then the program ends.
[[noreturn]] void StopOnShortPcboardSys() {
  LocalScreen& screen = *Pf().screen;
  Pf().system->Bell();
  for (char c : std::string("Error reading PCBOARD.SYS")) screen.Teletype(static_cast<uint8_t>(c));
  screen.LineEnd();
  // Four seconds, or until the sysop presses a key.
  WaitMillisecondsOrKey(4000);
  throw ProgramExit{0};
}
}  // namespace

void ReadPcboardSys() {
  Caller.DropFileKind = DropFileKind::kPcboardSys;
  LocationMarker marker(50);
  CheckDropFileExists(Caller.DropFilePath, 50);
  // A file shorter than its record is input past its end, never a record of garbage.
  const std::string& record = Caller.PcboardSysRecord =
      Pf().files->ReadRecord(Caller.DropFilePath, kPcboardSysLength, 1);
  TakeSpeeds(record);
  TakePcboardSysFields(record, true);
  ReadPcboardDat();
  marker.Set(70);
  ReadUsersFileRecord(true);
}

void ReadUsersSys() {
  Caller.DropFileKind = DropFileKind::kUsersSys;
  LocationMarker marker(80);
  std::string pcboardSysPath = PcboardSysPathOf(Caller.DropFilePath);
  if (Pf().files->FileLength(pcboardSysPath) < static_cast<int64_t>(kPcboardSysLength))
    StopOnShortPcboardSys();
  const std::string& record = Caller.PcboardSysRecord =
      Pf().files->ReadRecord(pcboardSysPath, kPcboardSysLength, 1);
  TakeSpeeds(record);
  TakePcboardSysFields(record, false);
  ReadPcboardDat();
  marker.Set(100);
  ReadUsersFileRecord(false);
  marker.Set(110);
  Caller.UsersSysRecord = Pf().files->ReadRecord(Caller.DropFilePath, kUsersSysLength, 1);
  TakeUsersSysFields(Caller.UsersSysRecord);
}

void ReadPcboardDat() {
  LocationMarker marker(60);
  Caller.PcbDatPath = Pf().system->GetEnv("PCBDAT").value_or("");
  if (Caller.PcbDatPath.empty()) {
    Caller.PcbDatPath = Caller.DropFileKind == DropFileKind::kUsersSys
                            ? SiblingPath(Caller.DropFilePath, 9, "PCBOARD.DAT")
                            : SiblingPath(TrimBlanks(Caller.DropFilePath), 3, "DAT");
  }
  // Every line up to the last one PCBoard writes must be there; only the users file's is kept.
  std::unique_ptr<TextInput> input = Pf().files->OpenInput(Caller.PcbDatPath);
  for (int line = 1; line <= kPcbDatLines; ++line) {
    std::string text = input->ReadLine();
    if (line == kUsersFileLine) Caller.UsersFilePath = text;
  }
}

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

}  // namespace lintel
