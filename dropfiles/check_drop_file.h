// SPDX-License-Identifier: MIT
// The check every reader makes before it opens its drop file.
#pragma once

#include <string>

namespace lintel {

/// Stops with error 53 at location (after "Error reading System File!!") unless the
/// file can be opened for reading.
void CheckDropFileExists(const std::string& path, int location);

}  // namespace lintel
