// SPDX-License-Identifier: MIT
// Layouts of the three PCBoard binary files (PCBOARD.SYS, a users file record, USERS.SYS)
// and the byte helpers the readers and writers share. Offsets count from 0 within the
// record; integers are little-endian; texts are blank-padded to their width on write.
// Every accessor stays inside the record it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/text_rules.h"

namespace lintel {

/// A fixed field of a record: its offset and its width in bytes.
struct RecordField {
  size_t offset;
  size_t width;
};

constexpr size_t kPcboardSysLength = 128;
constexpr size_t kUsersFileRecordLength = 400;
constexpr size_t kUsersSysLength = 258;

namespace pcbsys {
constexpr RecordField kLocalDisplay{0, 2};
constexpr RecordField kPrinter{2, 2};
constexpr RecordField kPageBell{4, 2};
constexpr RecordField kCallerAlarm{6, 2};
constexpr RecordField kSysopNext{8, 1};
constexpr RecordField kErrorCorrected{9, 2};
constexpr RecordField kGraphics{11, 1};
constexpr RecordField kNodeChat{12, 1};
constexpr RecordField kLockedSpeed{13, 5};
constexpr RecordField kConnectSpeed{18, 5};
constexpr size_t kUserRecordNumber = 23;  // int16
constexpr RecordField kFirstName{25, 15};
constexpr RecordField kPassword{40, 12};
constexpr size_t kLogonMinutes = 52;  // int16
constexpr size_t kMinutesUsed = 54;   // int16
constexpr RecordField kLogonTime{56, 5};
constexpr size_t kDownloadLimitK = 63;  // int16
constexpr RecordField kConference{65, 1};
constexpr RecordField kBytes80{80, 4};
constexpr RecordField kFullName{84, 25};
constexpr size_t kMinutesLeft = 109;  // int16
constexpr size_t kNodeNumber = 111;   // char
constexpr size_t kComPort = 125;      // digit
}  // namespace pcbsys

namespace usersfile {
constexpr RecordField kCity{25, 24};
constexpr RecordField kDataPhone{61, 13};
constexpr RecordField kHomePhone{74, 13};
constexpr RecordField kLastCallDate{87, 6};  // YYMMDD
constexpr RecordField kExpertMode{98, 1};
constexpr RecordField kProtocol{99, 1};
constexpr RecordField kLastFileScan{101, 6};
constexpr size_t kSecurityLevel = 107;  // char
constexpr size_t kTimesOn = 108;        // int16
constexpr size_t kPageLength = 110;     // char
constexpr size_t kUploads = 111;        // int16
constexpr size_t kDownloads = 113;      // int16
constexpr RecordField kComment{123, 30};
constexpr size_t kElapsedTimeOn = 183;          // int16
constexpr RecordField kExpirationDate{185, 6};  // YYMMDD
}  // namespace usersfile

namespace userssys {
constexpr size_t kUpdateByte = 39;
constexpr RecordField kFullName{40, 26};
constexpr RecordField kCity{66, 25};
constexpr RecordField kPassword{91, 13};
constexpr RecordField kDataPhone{104, 14};
constexpr RecordField kHomePhone{118, 14};
constexpr RecordField kLastCallTime{134, 6};  // "HH:MM "
constexpr size_t kExpert = 140;               // byte 1 = expert
constexpr RecordField kProtocol{141, 1};
constexpr size_t kSecurityLevel = 145;       // int16
constexpr size_t kTimesOn = 147;             // int16
constexpr size_t kPageLength = 149;          // char
constexpr size_t kUploads = 150;             // int16
constexpr size_t kDownloads = 152;           // int16
constexpr size_t kDailyDownloadBytes = 154;  // int32
constexpr RecordField kComment{158, 31};
constexpr size_t kElapsedTimeOn = 220;  // int16
constexpr size_t kExpirationDay = 222;  // uint16 day number
constexpr size_t kWord226 = 226;        // int16
constexpr size_t kLong228 = 228;        // int32
constexpr size_t kLong232 = 232;        // int32
constexpr size_t kByte236 = 236;        // char
constexpr size_t kCounter250 = 250;     // int32, kept as its low 16 bits
constexpr size_t kMsgsLeft = 254;       // int32, kept as its low 16 bits
}  // namespace userssys

/// The field's bytes as they stand.
std::string FieldBytes(const std::string& record, RecordField field);
/// FieldBytes, trimmed of blanks.
std::string FieldText(const std::string& record, RecordField field);
/// FieldBytes with every byte 0 made a blank, then trimmed.
std::string FieldTextNulsBlank(const std::string& record, RecordField field);
/// Writes text into the field: cut to its width, blank-padded on the right.
void PutText(std::string& record, RecordField field, std::string_view text);

uint8_t GetByte(const std::string& record, size_t offset);
int16_t GetInt16(const std::string& record, size_t offset);
int32_t GetInt32(const std::string& record, size_t offset);
void PutByte(std::string& record, size_t offset, uint8_t value);
void PutInt16(std::string& record, size_t offset, int16_t value);
void PutInt32(std::string& record, size_t offset, int32_t value);

/// The low 16 bits as a signed value.
int16_t Low16(int32_t value);
/// A level or page length for a one-byte field: below 0 gives 0, above 255 gives 255.
uint8_t ClampToByte(int32_t value);

/// -1 when the text is exactly "-1", else 0.
int16_t FlagFromText(std::string_view text);
/// "-1" for -1, " 0" for anything else.
std::string FlagText(int16_t flag);

/// "YYMMDD" turned into "MM-DD-YY".
std::string CallDateFromYymmdd(std::string_view yymmdd);
/// "MM-DD-YY" turned back into "YYMMDD" (characters 7-8, 1-2, 4-5; short texts give less).
std::string YymmddFromCallDate(std::string_view mmddyy);
/// Day number of a "YYMMDD" date: YY * 36525 / 100 + DD + days before month MM (no leap
/// day), as its low 16 bits.
uint16_t DayNumberOf(std::string_view yymmdd);

/// path without its last nameLength characters, followed by name (a sibling file).
std::string SiblingPath(std::string_view path, size_t nameLength, std::string_view name);
/// The PCBOARD.SYS beside a USERS.SYS drop file.
std::string PcboardSysPathOf(std::string_view usersSysPath);

}  // namespace lintel
