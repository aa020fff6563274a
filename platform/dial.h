// SPDX-License-Identifier: MIT
// The door dialling the BBS itself (--connect HOST:PORT), for packages that hand a door
// its caller by listening for it on a port of their own.
#pragma once

#include <string>

namespace lintel {

/// A connected TCP socket to host:port (names resolved, each address tried in turn, at
/// most timeoutMs for each), or -1 with the reason in error.
int DialTcp(const std::string& host, const std::string& port, int timeoutMs, std::string& error);

}  // namespace lintel
