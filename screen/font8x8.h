// SPDX-License-Identifier: MIT
// The 8 x 8 character font of the big-letter banner: our own glyphs in the PC style,
// for codes 0-127 (32-126 the printable ones, a few shapes below 32, the rest blank).
#pragma once

#include <array>
#include <cstdint>

namespace lintel {

/// One glyph: a byte per row from the top, the leftmost pixel in the highest bit.
using Glyph8x8 = std::array<uint8_t, 8>;

/// The glyph of a character code; codes above 127 are blank.
const Glyph8x8& FontGlyph(uint8_t code);

}  // namespace lintel
