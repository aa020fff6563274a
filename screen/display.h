// Colour-coded output to both screens: DisplayText and its companions.
// Colours are PC colour numbers (foreground 0..15, background 0..7). Rows 1..23 and
// columns 1..80 are the text area on both sides; the output position is kept here
// instead of asking either terminal.
#pragma once

#include <cstdint>
#include <string>

#include "screen/colours.h"

namespace lintel {

/// The text area both screens share: rows 1..23, columns 1..80 (the local screen's rows
/// 24 and 25 are the sysop's status line).
constexpr int16_t kTextRows = 23;
constexpr int16_t kTextColumns = 80;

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

/// How DisplayText shows its text. Every member is 0 unless the call names it, so a call
/// says only what it sets: {.fg = kLightRed, .beep = 1, .newLine = 1, .centre = 1}.
struct DisplayOptions {
  int16_t fg = 0;          // foreground 0..15 (other values give white)
  int16_t bg = 0;          // background 0..7 (other values give black)
  int16_t blink = 0;       // nonzero: the text (outside coloured spans) blinks
  int16_t beep = 0;        // nonzero: a bell follows the text to the caller (none locally)
  int16_t row = 0;         // 1..23; 0 keeps CurrentRow
  int16_t column = 0;      // 1..80; 0 keeps CurrentColumn
  int16_t newLine = 0;     // nonzero: NewLines(1) after the text
  int16_t centre = 0;      // 1: the column that centres the text in 80 (overrides column)
  int16_t letterCase = 0;  // 1: upper case, -1: lower case (the text itself), other: as given
  int16_t codes = 0;       // nonzero: colour codes in the text are honoured
};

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
