// SPDX-License-Identifier: MIT
// driftwatch's side of the watch socket: connecting to a door (which must run as us or
// as root) and asking every running door for its state at once.
#pragma once

#include <string>
#include <vector>

#include "terminal/watch_protocol.h"

namespace lintel {

/// Connects to the socket; -1 with the reason in whyNot. The descriptor is blocking.
int ConnectToDoor(const std::string& socketPath, std::string& whyNot);

struct NodeListing {
  std::string label;      // "1", or "1-2" for the second door with node number 1
  bool answered = false;  // false: the door did not answer in time
  std::string refusal;    // the door's reason when it refused us
  WatchState state;
};

/// Every door with a live socket in the directory, by node number; a door that does not
/// answer within timeoutMilliseconds is listed unanswered. Stale sockets are left out.
std::vector<NodeListing> ListNodes(const std::string& directory, int timeoutMilliseconds);
/// One line of the list: label, caller, minutes left, stage, separated by tabs (UTF-8).
std::string ListingLine(const NodeListing& node);
/// A code page 437 text as UTF-8.
std::string Utf8Of(std::string_view cp437);

}  // namespace lintel
