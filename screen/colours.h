// Names for the PC colour numbers the output procedures take.
#pragma once

#include <cstdint>

namespace lintel {

/// PC colour numbers: foreground 0..15, background 0..7.
constexpr int16_t kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6, kGrey = 7,
                  kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
                  kLightMagenta = 13, kYellow = 14, kWhite = 15;
/// Added to a foreground colour: the text blinks.
constexpr int16_t kBlink = 16;

/// The attribute bytes written to the local screen directly are named beside it
/// (terminal/local_screen.h).

}  // namespace lintel
