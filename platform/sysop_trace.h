// SPDX-License-Identifier: MIT
// The sysop's trace in the system log: what the local screen alone showed (errors, the
// carrier lost, the time up), with the node, the files and the cause. Bytes from outside
// are escaped, so a caller's name or a file name cannot garble the log.
#pragma once

#include <string>
#include <string_view>

namespace lintel {

/// The node the lines name from now on (0: not known yet).
void SetTraceNode(int node);
/// Writes "node N: text" through the system service; does nothing without one.
void TraceForSysop(std::string_view text);
/// A file name as given and as resolved: "NAME (/host/path)"; just the name when it
/// resolves to itself or cannot be resolved.
std::string DescribeFile(std::string_view dosName);
/// Why the file cannot be opened for reading (the system's error text), "" when it can.
std::string WhyNotReadable(std::string_view dosName);
/// The text with control bytes and bytes above 126 as \xNN (DOS paths keep their backslashes).
std::string EscapedForLog(std::string_view text);

}  // namespace lintel
