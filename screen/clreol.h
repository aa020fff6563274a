// SPDX-License-Identifier: MIT
// Clearing a line from a position to its end, on both sides.
#pragma once

#include <cstdint>

namespace lintel {

void ClearToEndOfLine(int16_t row, int16_t column, int16_t bg);

}  // namespace lintel
