// SPDX-License-Identifier: MIT
// The caller record as a door sees it: what the drop file (or a local run) says of the
// caller and the session. There is one record for the whole run; these are references
// into it, so a change the door makes is what the session end writes back.
#pragma once

#include <cstdint>
#include <string>

namespace lintel {

struct CallerView {
  std::string& UserFullName;
  std::string& UserFirstName;
  std::string& AliasName;
  std::string& CityState;
  int32_t& SecurityLevel;
  int16_t& TimesOn;
  std::string& BbsName;
  std::string& SysopName;
  int16_t& NodeNumber;
  int16_t& ComPort;
  std::string& ConnectSpeed;  // "LOCAL" for a local logon
  std::string& DropFilePath;
  int16_t& LocalMode;       // 1: no caller on the line
  int16_t& AnsiOn;          // -1: the caller gets ANSI positioning and colour
  int16_t& ColourOn;        // -1: colour too
  int16_t& LocalDisplayOn;  // -1: the sysop's screen shows the session
  int16_t& TimeLeftMinutes;
  int16_t& MinutesInDoor;
  int16_t& SysopTimeAdjust;
};

/// The caller record. Flags are -1 on and 0 off.
CallerView& TheCaller();

}  // namespace lintel
