// SPDX-License-Identifier: MIT
// The sysop's terminal beside a caller on the standard streams: the one LINTEL_CONSOLE
// names, opened and checked, so that the caller's own line can never become the console.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace lintel {

struct ConsoleTerminal {
  int fd = -1;          // open for reading and writing, or -1
  std::string refusal;  // why the named terminal is not used, "" when it is or none is named
};

/// Opens path (LINTEL_CONSOLE's value; nothing when unset or empty) as the sysop's terminal.
/// Refused, with the reason for the system log: a path that cannot be opened for reading
/// and writing, one that is not a terminal, the controlling terminal (/dev/tty), and one
/// that is the same device as any of callerFds (the caller's line).
ConsoleTerminal OpenConsoleTerminal(const std::optional<std::string>& path,
                                    std::initializer_list<int> callerFds);

/// Whether two descriptors are the same open file or device (a terminal opened again by its
/// name is another description of the same device).
bool SameOpenDevice(int a, int b);

}  // namespace lintel
