// SPDX-License-Identifier: MIT
// Output to both screens: the caller's (ANSI when the caller has it) and the sysop's.
// Rows 1 to 23 and columns 1 to 80 are the door's; rows 24 and 25 of the local screen
// are the sysop's status line.
//
// Colour codes in a text (DisplayOptions::codes): the same marker before and after a span
// colours it: "@" light cyan, "^" light red, "|" light magenta, "{" yellow, "}" white,
// "~" light blue, "`" light green; "*" before the opening marker gives the dark form,
// "%" makes the span blink.
#pragma once

#include <cstdint>
#include <string>

namespace lintel {

/// PC colour numbers: foreground 0..15, background 0..7.
constexpr int16_t kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6, kGrey = 7,
                  kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
                  kLightMagenta = 13, kYellow = 14, kWhite = 15;
/// Added to a foreground colour: the text blinks.
constexpr int16_t kBlink = 16;

/// The text area both screens share: rows 1..23, columns 1..80 (the local screen's rows
/// 24 and 25 are the sysop's status line).
constexpr int16_t kTextRows = 23;
constexpr int16_t kTextColumns = 80;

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

/// Shows text on the local screen (when LocalDisplayOn) and to the caller (unless
/// LocalMode), ANSI-positioned and coloured as the caller's flags allow.
void DisplayText(const std::string& text, const DisplayOptions& options);
/// Moves the output position down count lines on both sides; column 1.
void NewLines(int16_t count);
/// Clears both screens in the background colour; the output position goes home.
void ClearScreen(int16_t bg = kBlack);
/// Clears from row/column to the end of that line on both screens.
void ClearToEndOfLine(int16_t row, int16_t column, int16_t bg = kBlack);
/// Clears rows first to last of the local screen only (grey on black).
void ClearLocalRows(int16_t first, int16_t last);

/// The output position: row 1 to 23, column 1 to 80.
int16_t CurrentRow();
int16_t CurrentColumn();

}  // namespace lintel
