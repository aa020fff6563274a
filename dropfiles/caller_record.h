// SPDX-License-Identifier: MIT
// The caller record: everything the door knows about the caller and the session.
// One instance (Caller) for the whole run; all fields start at 0 or empty.
// Flags are -1 on, 0 off, unless a family keeps its own 1 or -1.
#pragma once

#include <cstdint>
#include <string>

#include "dropfiles/families.h"
#include "dropfiles/pcboard_fields.h"
#include "dropfiles/text_family_fields.h"

namespace lintel {

struct CallerRecord : TextFamilyFields, PcboardFields {
  // Session identity and control.
  std::string DropFilePath;
  lintel::DropFileKind DropFileKind = lintel::DropFileKind::kNone;
  int16_t LocalMode = 0;  // 1: no caller on the line
  std::string SysopName;
  std::string BbsName;
  std::string DropBbsName;

  // Caller identity.
  std::string UserFullName;
  std::string UserFirstName;
  std::string UserLastName;
  std::string AliasName;
  std::string Password;
  std::string CityState;
  std::string HomePhone;
  std::string DataPhone;
  std::string BirthDate;
  int16_t UserRecordNumber = 0;
  int32_t SecurityLevel = 0;
  std::string LastCallDate;
  int16_t TimesOn = 0;
  int16_t PageLength = 0;
  std::string ExpertMode;
  std::string DefaultProtocol;
  int32_t UploadCount = 0, DownloadCount = 0;
  int32_t UploadK = 0, DownloadK = 0;
  int32_t DownloadKToday = 0, DownloadKLimit = 0, FilesToday = 0;
  std::string UserComment;
  std::string ExpirationDate;
  std::string ConferenceNumber;
  std::string ConferencesJoined;
  std::string LastFileScanDate;
  int16_t MsgsLeft = 0;       // messages left; DOOR.SYS and USERS.SYS both carry it
  std::string LogonTimeText;  // "HH:MM"
  int16_t LogonMinutes = 0;

  // Line and terminal.
  int16_t ComPort = 0;
  int16_t NodeNumber = 0;
  std::string ConnectSpeed;  // "2400", ... or "LOCAL"
  std::string LockedSpeed;
  int16_t ErrorCorrected = 0;
  int16_t AnsiOn = 0;
  int16_t ColourOn = 0;
  std::string GraphicsText;
  int16_t LocalDisplayOn = 0;
  int16_t PrinterOn = 0, PageBellOn = 0, CallerAlarmOn = 0;
  std::string SysopNextFlag;  // " ", "N" or "X"

  // Time bookkeeping, in minutes.
  int16_t TimeLeftAtStart = 0;
  int16_t DoorStartMinutes = 0;
  int16_t SysopTimeAdjust = 0;
  int16_t NowMinutes = 0;
  int16_t MinutesInDoor = 0;
  int16_t MinutesUsed = 0;
  int16_t TimeLeftMinutes = 0;
};

extern CallerRecord Caller;

}  // namespace lintel
