// The sysop console: status line, key help and the sysop's keys, the chat and the shell.
// Rows 24 and 25 of the local screen belong here; they are never sent to the caller.
#pragma once

#include <cstdint>

#include "screen/scrsave.h"

/// UpdateSessionTimes, then PaintStatusLine when the local display is on and the status
/// line is not switched off.
void RefreshStatus();
/// Paints rows 24 and 25 (caller, door, minutes, level, times on, clock); clears
/// HelpLineShown. Leaves the window at rows 1-23 and the cursor at the output position.
void PaintStatusLine();
/// Shows the key help in rows 24 and 25, or goes back to the status line.
void ToggleHelpLine();
/// F9: the local display off (screen cleared) or on (status rows repainted).
void ToggleLocalDisplay();
/// Acts on one local key code (KeyCodeOf); may end the running GetInput (chat Esc) or
/// the session (F8). Only local keys may come here, never the caller's bytes.
void HandleSysopKey(int32_t keyCode);
/// F10: chat inside the running GetInput until the sysop's Esc; the chat minutes are
/// given back to the caller.
void SysopChat();
/// F5: the command interpreter, without any command line; the screen put back after.
void SysopShell();
/// Draws rows 1 to 23 of the buffer on both screens through DisplayText.
void RepaintSavedScreen(const ScreenBuffer& buffer);
