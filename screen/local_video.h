// SPDX-License-Identifier: MIT
// Procedures on the local PC text screen alone: the big-letter banner, the error page,
// the destructive backspace of the local echo, and PC attribute bytes.
#pragma once

#include <cstdint>
#include <string>

#include "screen/colours.h"

namespace lintel {

/// Draws text in 8 x 8 letters of the fill character (full block when fill is empty).
void ShowBigText(const std::string& text, const std::string& fill, int16_t row, int16_t column,
                 int16_t attribute);

/// The local screen's error page: cleared in grey on black, the bell (before the clear
/// with bellFirst, else after it), "ERROR!" in big blinking letters, and the cursor at
/// row 20, column 20 for the message.
void ShowErrorBanner(bool bellFirst);

/// Blanks the local cell before the cursor and stores its position in row/column.
void LocalBackspace(int16_t& row, int16_t& column);

/// (fg AND 16) * 8 + (bg AND 15) * 16 + (fg AND 15), kept to 8 bits.
void MakeAttribute(int16_t fg, int16_t bg, int16_t& attribute);
int16_t MakeAttribute(int16_t fg, int16_t bg);

/// fg 0..31 (16 added for blink), bg 0..7.
void SplitAttribute(int16_t& fg, int16_t& bg, int16_t attribute);

}  // namespace lintel
