// SPDX-License-Identifier: MIT
// The thought exchange: the door's own main flow.
#pragma once

namespace lintel {

/// Never returns: ends through EndSession or LogFatalError (ProgramExit).
[[noreturn]] void ThoughtMain();

}  // namespace lintel
