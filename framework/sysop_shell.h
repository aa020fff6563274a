// SPDX-License-Identifier: MIT
// The sysop's shell (F5).
#pragma once

namespace lintel {

/// The command interpreter, without any command line; the screen put back after.
void SysopShell();

}  // namespace lintel
