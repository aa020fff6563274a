// SPDX-License-Identifier: MIT
// Saving the local text screen before the sysop takes it over.
#pragma once

#include <array>
#include <cstdint>

namespace lintel {

/// Cells row by row: character in the low byte, attribute in the high byte.
using ScreenBuffer = std::array<uint16_t, 2000>;

void SaveScreen(ScreenBuffer& buffer, int16_t page, int16_t fast);

}  // namespace lintel
