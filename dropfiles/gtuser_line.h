// SPDX-License-Identifier: MIT
// The one line of GTUSER.BBS split into its fields: outside bytes, so a parser of its own.
#pragma once

#include <string>

namespace lintel {

/// Field k lies between blank k and blank k+1. Blank 7 is sought from the second
/// character after blank 6, which steps over the blank that pads a one-digit month. A
/// line with fewer than nine blanks has its missing fields empty; the last field found
/// runs to the end of the line. Fields are trimmed of blanks.
struct GtuserFields {
  std::string field[9];  // 1..8 used
  int blanksFound = 0;   // 0..9
};

GtuserFields SplitGtuserLine(const std::string& text);

}  // namespace lintel
