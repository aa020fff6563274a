// SPDX-License-Identifier: MIT
// Colour-coded output to both screens: DisplayText and its companions.
// Colours are PC colour numbers (foreground 0..15, background 0..7). Rows 1..23 and
// columns 1..80 are the text area on both sides; the output position is kept here
// instead of asking either terminal.
#pragma once

#include <cstdint>
#include <string>

#include "lintel/output.h"  // DisplayOptions and the text area, as doors see them
#include "screen/colours.h"

namespace lintel {

struct OutputState {
  int16_t CurrentRow = 1;     // 1..23 after every output call
  int16_t CurrentColumn = 1;  // 1..80 after every output call
  int16_t SkipCodeScanOnce = 0;
  std::string CrLf = "\r\n";
  std::string Esc = "\x1b";
  // The last answer was a lone Enter (the framework keeps this): past row 23 the caller
  // then gets no extra line end.
  bool LastAnswerWasEnter = false;
};

extern OutputState Output;

/// Run by ClearScreen after it clears the local screen: the framework repaints its status
/// line there. Installed at start-up, as the between-steps hook is; none before.
using AfterClearHook = void (*)();
void SetAfterClearHook(AfterClearHook hook);

/// Shows text at row/column (0 keeps the output position) on the local screen (when
/// LocalDisplayOn) and to the caller (unless LocalMode), ANSI-positioned and coloured as
/// the caller's flags allow.
void DisplayText(const std::string& text, const DisplayOptions& options);

/// The two pieces of a colour sequence: Esc "[i;3f;" and "4bm" (10 characters together).
void AnsiColour(int16_t fg, int16_t bg, std::string& fgPiece, std::string& bgPiece);

/// Removes colour-code prefixes ("*", "%" and both, before a marker) from position start (from 1).
void StripCodePrefixes(std::string& text, int start);

/// Moves the output position down count lines on both sides; column 1.
void NewLines(int16_t count);

/// Clears both screens in the background colour and homes the output position.
void ClearScreen(int16_t bg);

}  // namespace lintel
