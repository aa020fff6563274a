// SPDX-License-Identifier: MIT
// The two ways out: the orderly session end and the fatal-error end.
#pragma once

#include <cstdint>
#include <string>

namespace lintel {

/// "Y": farewell texts first; "N": none. Writes the drop file back; never returns.
[[noreturn]] void EndSession(const std::string& endKind);
/// Shows and logs a run-time failure; never returns. The drop file is not written back.
[[noreturn]] void LogFatalError(int16_t errorNumber, int16_t location);
/// The text of an error number ("Undefined error" for numbers not in the table).
const char* ErrorText(int errorNumber);

}  // namespace lintel
