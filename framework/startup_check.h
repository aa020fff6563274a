// SPDX-License-Identifier: MIT
// `driftdoor --check`: what a door started with a command line would do, or the exact
// reason it would stop, found by the same readers start-up uses, with no session and no
// file written (nothing is opened but for reading).
#pragma once

#include <string>

#include "platform/command_line.h"

namespace lintel {

/// The door's plan for its command line (CONFIGFILE and switches)
/// as "name: value" lines: the node configuration's lines, the drop file as given and as
/// resolved, its family, the caller as read, the channel, the sysop's console and the
/// watch socket. When start-up would stop, the last line is "stops: " and why, and the
/// result is false.
bool CheckStartup(const CommandLine& command, std::string& report);

}  // namespace lintel
