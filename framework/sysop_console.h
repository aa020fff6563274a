// SPDX-License-Identifier: MIT
// The sysop console: the sysop's keys, and the repaint of a saved screen after a chat or
// a shell.
#pragma once

#include <cstdint>
#include <string>

#include "screen/scrsave.h"

namespace lintel {

/// Acts on one local key code (KeyCodeOf); may end the running GetInput (chat Esc) or
/// the session (F8). Only local keys may come here, never the caller's bytes.
void HandleSysopKey(int32_t keyCode);
/// Draws rows 1 to 23 of the buffer on both screens through DisplayText.
void RepaintSavedScreen(const ScreenBuffer& buffer);

/// What a chat or a shell takes from the GetInput it interrupts and gives back when it
/// ends: rows 1 to 23 of the screen, the output position and the answer typed so far.
class InterruptedInput {
 public:
  InterruptedInput();  // saves them
  /// Repaints the screen, puts the position and the answer back.
  void Restore() const;

 private:
  ScreenBuffer screen_;
  int16_t row_, column_;
  std::string answer_;
};

}  // namespace lintel
