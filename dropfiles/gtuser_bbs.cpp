// SPDX-License-Identifier: MIT
// GTUSER.BBS: one line of blank-separated fields (SplitGtuserLine). No writer: the BBS
// finds the file as it wrote it.
#include "dropfiles/gtuser_bbs.h"

#include <algorithm>

#include "dropfiles/caller_record.h"
#include "dropfiles/check_drop_file.h"
#include "dropfiles/gtuser_line.h"
#include "dropfiles/text_rules.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/steps.h"

namespace lintel {

namespace {
constexpr int kLocationGtuserBbs = 45;

// GTUSER.BBS privilege letter to security level.
int32_t GtuserLevelOf(char letter) {
  if (letter >= '0' && letter <= '9') return 110 - letter;
  if (letter >= 'A' && letter <= 'Z') return 117 - letter;
  if (letter >= 'a' && letter <= 'z') return 123 - letter;
  return 63;
}
}  // namespace

void ReadGtuserBbs() {
  LocationMarker marker(kLocationGtuserBbs);
  Caller.DropFileKind = DropFileKind::kGtuserBbs;
  CheckDropFileExists(Caller.DropFilePath, kLocationGtuserBbs);
  const std::string text = ReadLineTable(Caller.DropFilePath, 1)[1];
  GtuserFields fields = SplitGtuserLine(text);
  const std::string* field = fields.field;

  Caller.SecurityLevel = GtuserLevelOf(text.empty() ? '\0' : text[0]);
  Caller.UserFirstName = field[1];
  Caller.UserLastName = field[2] == ";" ? " " : field[2];
  Caller.UserFullName = Caller.UserFirstName + " " + Caller.UserLastName;
  if (size_t comma = field[4].find(','); comma != std::string::npos) {
    Caller.LockedSpeed = TrimLeadingBlanks(std::string_view(field[4]).substr(0, comma));
    Caller.ConnectSpeed = TrimTrailingBlanks(std::string_view(field[4]).substr(comma + 1));
  } else {
    Caller.ConnectSpeed = field[4];
  }
  if (field[4].find("LOCAL") != std::string::npos) {
    Caller.ConnectSpeed = "LOCAL";
    Caller.LocalMode = 1;
  }
  if (field[5] == "ANSI") Caller.ColourOn = -1;
  Caller.LastCallDate = field[6];
  // The logon time closes a whole line only; without it the minutes count from now.
  if (fields.blanksFound == 9) {
    Caller.LogonTimeText = std::string(RightOf(text, 5));
    Caller.LogonMinutes = MinutesOfTimeText(Caller.LogonTimeText);
  } else {
    SetLogonTimeFromClock();
  }

  LocalDateTime now = Pf().clock->Now();
  int64_t elapsed = now.hour * 60 + now.minute - Caller.LogonMinutes;
  if (elapsed < 0) elapsed += 1440;
  int64_t allowed = LeadingNumber(field[7]);
  // A second limit counts only when the line has one; its absence is not a limit of 0.
  if (fields.blanksFound >= 8) allowed = std::min(allowed, LeadingNumber(field[8]));
  Caller.TimeLeftAtStart = ClampToInt16(allowed - elapsed);
  Caller.LocalDisplayOn = -1;
}

}  // namespace lintel
