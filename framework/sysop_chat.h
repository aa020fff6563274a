// The sysop chat (F10).
#pragma once

/// Chat inside the running GetInput until the sysop's Esc; the chat minutes are given
/// back to the caller.
void SysopChat();
