// The thought exchange: the door's own main flow.
#pragma once

/// Never returns: ends through EndSession or LogFatalError (ProgramExit).
[[noreturn]] void ThoughtMain();
