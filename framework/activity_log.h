// SPDX-License-Identifier: MIT
// The activity log: who used the door when, for the sysop. Off unless the sysop names a
// file (--log PATH, else LINTEL_LOG). One line per event, each appended whole in a single
// write, so the doors of many nodes can share one file without mixing their lines.
#pragma once

#include <string>

namespace lintel {

/// Appends "YYYY-MM-DD HH:MM:SS node N DOORNAME: event" when the log is on. A log that
/// cannot be written is told once in the system log; the session goes on.
void LogActivity(const std::string& event);
/// The entered line: caller, node, level and minutes left.
void LogEntered();
/// The left line, with the minutes spent in the door; why: "" or the cause ("error 53 ...").
void LogLeft(const std::string& why);

}  // namespace lintel
