// SPDX-License-Identifier: MIT
// Fields that only the text drop-file families (DOOR.SYS, USERINFO.DAT, DORINFOx.DEF,
// CALLINFO.BBS, CHAIN.TXT, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS, DOOR32.SYS) keep for
// their writers.
// Each holds a line as read (texts trimmed unless the family keeps blanks), so the
// writer can put back what the door does not use. Line numbers are the families' own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lintel {

/// What a text drop file holds beyond its family's table, kept by the reader so that a
/// writer replacing the file whole puts it back: the UTF-8 byte-order mark before line 1,
/// and the lines after the last line the family knows, as read (untrimmed) and in order.
struct DropFileExtras {
  bool byteOrderMark = false;
  std::vector<std::string> lines;
};

struct TextFamilyFields {
  // Every family with a writer.
  DropFileExtras DropExtras;

  // Shared by several families.
  std::string ComPortText;   // "COM1": DOOR.SYS 1, DORINFOx.DEF 4, CALLINFO.BBS 29
  std::string NetworkText;   // DOOR.SYS 40, DORINFOx.DEF 6
  std::string LogonStamp;    // logon time and date: USERINFO.DAT 6, CALLINFO.BBS 11
  std::string DropLastLine;  // last line, written only when not empty: DORINFOx.DEF 13, SFDOORS.DAT 33

  // DOOR.SYS.
  std::string ConnectSpeedText;       // 2
  int16_t DataBits = 0;               // 3
  std::string SecondsLeftText;        // 18, written back as the BBS wrote it
  std::string MainDirPath;            // 33
  std::string GeneralDirPath;         // 34
  std::string SysopNameText;          // 35
  std::string EventTime;              // 37
  std::string AnsiNgText;             // 39
  int16_t DefaultColour = 0;          // 41
  int16_t TimeCredits = 0;            // 42
  std::string LastCallTime;           // 45
  int16_t MaxFilesPerDay = 0;         // 46
  int16_t DoorsOpened = 0;            // 51
  int16_t DoorSysLastFilledLine = 0;  // last line with text, so the writer drops none

  // USERINFO.DAT.
  std::string UserinfoLine3, UserinfoLine4, UserinfoLine7, UserinfoLine9;
  int16_t UserinfoLine10 = 0, UserinfoLine11 = 0;
  std::string UserinfoLine12;
  int16_t UserinfoLine13 = 0;
  std::string UserinfoLine14, UserinfoLine15, UserinfoLine16;
  int32_t UserinfoLine17 = 0, UserinfoLine18 = 0;
  std::string UserinfoLine19;

  // DORINFOx.DEF.
  std::string DorSysopFirst;  // 2
  std::string DorSysopLast;   // 3
  std::string BaudLineText;   // 5, such as "2400 BAUD,N,8,1"

  // CALLINFO.BBS.
  std::string CallinfoLine10;
  int32_t CallinfoLine16 = 0;
  std::string LastCallStamp;  // 18, date and time of the last call
  std::string CallinfoLine24, CallinfoLine27;
  std::string ConnectionTypeText;  // 28, "LOCAL" or another connection word
  std::string CallinfoLine32;
  std::string ErrorCorrectionText;  // 33
  std::string CallinfoLine34, CallinfoLine36;

  // SFDOORS.DAT.
  int32_t SfLine8 = 0;
  std::string SfLine9;
  std::string SfLine10;          // "TRUE"/"FALSE": ANSI
  int16_t TimeLimitMinutes = 0;  // 14
  int32_t LogonSeconds = 0;      // 15, seconds since midnight
  int32_t SfLine16 = 0;
  std::string SfLine17, SfLine18, SfLine19, SfLine20;
  std::string SfLine22, SfLine23;
  int32_t SfLine25 = 0;

  // TRIBBS.SYS.
  std::string TriLine15;

  // DOOR32.SYS: its eleven lines as read (index 0 is line 1), and the line it hands over.
  std::array<std::string, 11> Door32Lines;
  int16_t CommType = 0;    // 1: 0 local, 1 serial, 2 telnet
  int32_t CommHandle = 0;  // 2: the descriptor the BBS left open for the door
};

}  // namespace lintel
