#include "framework/sysop_console.h"

// The status line and the sysop's keys are painted and handled by the console module.
void PaintStatusLine() {}
void ToggleHelpLine() {}
void HandleSysopKey(int32_t) {}
void SysopChat() {}
void SysopShell() {}
void RepaintSavedScreen(const ScreenBuffer&) {}
