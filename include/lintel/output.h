// Output to both screens: the caller's (ANSI when the caller has it) and the sysop's.
// Rows 1 to 23 and columns 1 to 80 are the door's; rows 24 and 25 of the local screen
// are the sysop's status line.
//
// Colour codes in a text (TextOptions::codes): the same marker before and after a span
// colours it: "@" light cyan, "^" light red, "|" light magenta, "{" yellow, "}" white,
// "~" light blue, "`" light green; "*" before the opening marker gives the dark form,
// "%" makes the span blink.
#pragma once

#include <cstdint>
#include <string>

namespace lintel {

/// PC colour numbers: foreground 0 to 15, background 0 to 7.
constexpr int16_t kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6, kGrey = 7,
                  kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
                  kLightMagenta = 13, kYellow = 14, kWhite = 15;
constexpr int16_t kTextRows = 23, kTextColumns = 80;

struct TextOptions {
  int16_t fg = kGrey, bg = kBlack;
  bool blink = false;
  bool beep = false;
  int16_t row = 0, column = 0;  // 0: where the output position is
  bool newLine = false;         // a line end after the text
  bool centre = false;          // centred on the row
  int16_t letterCase = 0;       // 0 as given, 1 capitals, 2 small letters
  bool codes = false;           // colour codes in the text are acted on
};

/// Shows text on both screens as the caller's flags allow.
void DisplayText(const std::string& text, const TextOptions& options = {});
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
