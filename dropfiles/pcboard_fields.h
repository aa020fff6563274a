// SPDX-License-Identifier: MIT
// Fields that only the PCBoard families (PCBOARD.SYS, USERS.SYS) keep for their writers,
// with the files' bytes as read at start: the writers change only their listed fields.
#pragma once

#include <cstdint>
#include <string>

namespace lintel {

struct PcboardFields {
  std::string NodeChatText;        // PCBOARD.SYS offset 12, the byte as read
  int32_t DownloadLimitBytes = 0;  // PCBOARD.SYS offset 63 (kilobytes) times 1024
  std::string PcbSysBytes80;       // PCBOARD.SYS offsets 80-83 as read (kind 1)
  std::string PcbDatPath;          // PCBOARD.DAT: PCBDAT, else beside the drop file
  std::string UsersFilePath;       // line 29 of PCBOARD.DAT, as read
  int16_t ElapsedTimeOn = 0;       // minutes on today (users file 183 / USERS.SYS 220)
  int32_t DailyDownloadBytes = 0;  // USERS.SYS 154
  int16_t UsersSysWord226 = 0;     // USERS.SYS 226-236, kept for the writer
  int32_t UsersSysLong228 = 0;
  int32_t UsersSysLong232 = 0;
  int16_t UsersSysByte236 = 0;
  int16_t UsersSysWord250 = 0;  // low 16 bits of the USERS.SYS counter at 250

  std::string PcboardSysRecord;  // PCBOARD.SYS record 1 (128 bytes) as read
  std::string UsersFileRecord;   // the caller's 400-byte users file record as read
  std::string UsersSysRecord;    // USERS.SYS record 1 (258 bytes) as read
};

}  // namespace lintel
