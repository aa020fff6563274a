// SPDX-License-Identifier: MIT
// Where the watch sockets live, shared by the door and driftwatch: LINTEL_WATCH_DIR,
// else $XDG_RUNTIME_DIR/driftdoor, else /tmp/driftdoor-<uid>. The directory is ours
// alone (mode 0700, owned by us); one that anybody else could reach is never used.
// A node's socket is node<N>.sock; a second door running with the same node number
// gets node<N>-2.sock, a third node<N>-3.sock, and so on up to kMaxWatchCopies.
#pragma once

#include <string>

#include "platform/posix_files.h"

namespace lintel {

constexpr int kMaxWatchCopies = 9;

/// The directory's path from the environment.
std::string WatchDirectoryPath(const EnvironmentLookup& environment);
/// Empty when the directory can be used; else why not. create: make it (mode 0700)
/// when missing, the last component only.
std::string CheckWatchDirectory(const std::string& path, bool create);
/// "node<N>.sock" for copy 1, "node<N>-<copy>.sock" after.
std::string WatchSocketName(int node, int copy);
/// The node label of a socket name ("1" or "1-2"), or "" for a name of another kind.
std::string WatchNodeLabel(const std::string& socketName);

}  // namespace lintel
