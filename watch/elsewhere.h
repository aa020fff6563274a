// SPDX-License-Identifier: MIT
// Doors watched from another folder than ours: a door runs as the BBS's user and listens
// in that user's watch folder, which driftwatch run as anybody else does not look in.
// The kernel's table of UNIX sockets (/proc/net/unix, readable by every user) names
// every listening one, so driftwatch can say where the doors are and whose they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lintel {

/// One folder holding the sockets of running doors.
struct DoorFolder {
  std::string directory;
  std::vector<std::string> labels;  // node labels ("3", "1-2"), in the table's order
  long ownerUid = -1;               // the folder's owner; -1 when it cannot be seen
  std::string ownerName;            // the owner's login name, when known
};

/// The folders of listening watch sockets in the table's text, other than ours.
std::vector<DoorFolder> DoorFoldersIn(std::string_view procNetUnix, const std::string& ourDirectory);
/// The same from the running system, with each folder's owner.
std::vector<DoorFolder> DoorFoldersElsewhere(const std::string& ourDirectory);
/// What to tell the user about them ("" when there are none): one line per folder.
std::string ElsewhereText(const std::vector<DoorFolder>& folders, long ourUid);

}  // namespace lintel
