// The sysop console: the sysop's keys, and the repaint of a saved screen after a chat or
// a shell.
#pragma once

#include <cstdint>

#include "screen/scrsave.h"

/// Acts on one local key code (KeyCodeOf); may end the running GetInput (chat Esc) or
/// the session (F8). Only local keys may come here, never the caller's bytes.
void HandleSysopKey(int32_t keyCode);
/// Draws rows 1 to 23 of the buffer on both screens through DisplayText.
void RepaintSavedScreen(const ScreenBuffer& buffer);
