// SPDX-License-Identifier: MIT
// Input from both sides with the session's watchdogs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lintel/input.h"  // InputOptions, as doors see them

namespace lintel {

/// Waits for an answer from the caller or the sysop; leaves it in Input.InputResult
/// ("-1" after timeoutSeconds). May end the session through a watchdog.
const std::string& GetInput(const InputOptions& options);
void PressEnter();
void CheckSessionLimits(int32_t& lastKeyTime);
void ResetPort();
[[noreturn]] void CarrierLost();
/// First byte + 256 * second byte; a missing byte counts as 0.
int32_t KeyCodeOf(const std::string& key);

}  // namespace lintel
