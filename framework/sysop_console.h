// The sysop console: status line, key help and the sysop's keys.
#pragma once

#include <cstdint>

#include "screen/scrsave.h"

/// UpdateSessionTimes, then PaintStatusLine when the local display is on and the status
/// line is not switched off.
void RefreshStatus();
void PaintStatusLine();
void ToggleHelpLine();
/// Acts on one local key code (KeyCodeOf); may end the running GetInput (chat Esc).
void HandleSysopKey(int32_t keyCode);
void SysopChat();
void SysopShell();
void RepaintSavedScreen(const ScreenBuffer& buffer);
