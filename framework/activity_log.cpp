// SPDX-License-Identifier: MIT
#include "framework/activity_log.h"

#include <optional>

#include "dropfiles/caller_record.h"
#include "dropfiles/text_rules.h"
#include "framework/state.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/sysop_trace.h"
#include "platform/system.h"

namespace lintel {

namespace {

bool toldFailure = false;

// The sysop's file, or "" for none. A path the caller could name never gets here: both
// come from the command line and the environment the BBS starts the door with.
std::string LogPath() {
  if (!Pf().commandLine.options.logPath.empty()) return Pf().commandLine.options.logPath;
  if (Pf().system == nullptr) return "";
  return Pf().system->GetEnv("LINTEL_LOG").value_or("");
}

// Texts from drop files and the caller: one line, nothing a terminal would act on.
std::string Clean(const std::string& text) { return EscapedForLog(text); }

int MinutesInDoorNow() {
  LocalDateTime now = Pf().clock->Now();
  int minutes = now.hour * 60 + now.minute - Caller.DoorStartMinutes;
  return minutes < 0 ? minutes + 1440 : minutes;
}

}  // namespace

void LogActivity(const std::string& event) {
  std::string path = LogPath();
  if (path.empty() || Pf().files == nullptr || Pf().clock == nullptr) return;
  LocalDateTime now = Pf().clock->Now();
  std::string line = std::to_string(now.year) + "-" + TwoDigits(now.month) + "-" + TwoDigits(now.day) + " " +
                     TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second) +
                     " node " + std::to_string(Caller.NodeNumber) + " " + Clean(Session.DoorName) + ": " +
                     event + "\r\n";
  try {
    Pf().files->Append(path, line);
  } catch (const RuntimeFailure& failure) {
    if (!toldFailure) TraceForSysop("activity log " + DescribeFile(path) + " not written: " + failure.what());
    toldFailure = true;
  }
}

void LogEntered() {
  LogActivity("entered: " + Clean(Caller.UserFullName) + ", level " + std::to_string(Caller.SecurityLevel) +
              ", " + std::to_string(Caller.TimeLeftMinutes) + " minutes left" +
              (Pf().commandLine.local ? ", local run" : ""));
}

void LogLeft(const std::string& why) {
  LogActivity("left after " + std::to_string(MinutesInDoorNow()) + " minutes" +
              (why.empty() ? "" : ", " + why));
}

}  // namespace lintel
