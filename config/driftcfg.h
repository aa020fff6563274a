// SPDX-License-Identifier: MIT
// driftcfg: asks the sysop for a node's settings and writes its configuration file.
#pragma once

namespace lintel {

/// Runs the utility on standard input and output; the program's exit status.
int RunDriftcfg(int argc, char** argv);

}  // namespace lintel
