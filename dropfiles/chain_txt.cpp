// SPDX-License-Identifier: MIT
// CHAIN.TXT: 29 lines, read untrimmed. No writer: the BBS finds the file as it wrote it.
#include "dropfiles/chain_txt.h"

#include "dropfiles/caller_record.h"
#include "dropfiles/check_drop_file.h"
#include "dropfiles/text_rules.h"
#include "platform/steps.h"

namespace lintel {

namespace {
constexpr int kLocationChainTxt = 130;
}  // namespace

void ReadChainTxt() {
  LocationMarker marker(kLocationChainTxt);
  Caller.DropFileKind = DropFileKind::kChainTxt;
  CheckDropFileExists(Caller.DropFilePath, kLocationChainTxt);
  LineTable line = ReadLineTable(Caller.DropFilePath, 29);

  Caller.UserFullName = line[3];
  Caller.LastCallDate = line[8];
  Caller.SecurityLevel = Int32Of(line[11]);
  if (line[14].find('1') != std::string::npos) Caller.ColourOn = -1;
  Caller.TimeLeftAtStart = ClampToInt16(Int32Of(line[16]) / 60);
  Caller.ConnectSpeed = line[20].find("KB") != std::string::npos ? "LOCAL" : line[20];
  Caller.ComPort = Int16Of(line[21]);
  Caller.LocalDisplayOn = -1;
  Caller.NodeNumber = 1;
  // Line 24 holds the logon time as seconds since midnight; without a usable one the
  // minutes used count from the door's start, as for the other families.
  int64_t logonSeconds = LeadingNumber(line[24]);
  if (!line[24].empty() && logonSeconds >= 0 && logonSeconds < 86400) {
    int minutes = static_cast<int>(logonSeconds / 60);
    Caller.LogonTimeText = TimeText(minutes / 60, minutes % 60);
    Caller.LogonMinutes = static_cast<int16_t>(minutes);
  } else {
    SetLogonTimeFromClock();
  }
}

}  // namespace lintel
