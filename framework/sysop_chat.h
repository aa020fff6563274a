// SPDX-License-Identifier: MIT
// The sysop chat (F10).
#pragma once

namespace lintel {

/// Chat inside the running GetInput until the sysop's Esc; the chat minutes are given
/// back to the caller.
void SysopChat();

}  // namespace lintel
