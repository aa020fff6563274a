// SPDX-License-Identifier: MIT
// Saving the local text screen: a copy of all 2000 cells, character in the low byte and
// attribute in the high byte. The virtual screen has one page and shows no snow, so the
// page and the fast flag are accepted and change nothing.
#include "screen/scrsave.h"

#include <algorithm>

#include "platform/platform.h"
#include "terminal/local_screen.h"

namespace lintel {

static_assert(std::tuple_size_v<ScreenBuffer> == kScreenCells);

void SaveScreen(ScreenBuffer& buffer, int16_t /*page*/, int16_t /*fast*/) {
  const ScreenCells& screen = Pf().screen->Cells();
  std::copy(screen.cells.begin(), screen.cells.end(), buffer.begin());
}

}  // namespace lintel
