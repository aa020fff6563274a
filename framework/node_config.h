// SPDX-License-Identifier: MIT
// The node configuration file: drop-file path, BBS name, sysop's first and last name
// (and, for GTUSER.BBS nodes, the COM port and node number on lines 5 and 6).
#pragma once

#include <string>

namespace lintel {

class TextInput;

/// Reads lines 1 to 4 into the caller record; the file stays open for lines 5 and 6.
void ReadNodeConfig(const std::string& fileName);
/// Replaces the first %PCBDRIVE%, %PCBDIR%, %PCBNODE% and %WCNODEID% by their variables.
std::string ExpandPathVariables(std::string path);
/// The open node configuration file, or nullptr once closed.
TextInput* NodeConfigInput();
void CloseNodeConfig();

}  // namespace lintel
