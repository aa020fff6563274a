// SPDX-License-Identifier: MIT
// SaveScreen: the local cells as PC video memory holds them.
#include "screen/scrsave.h"

#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace lintel {

namespace {

class SaveScreenTest : public ScreenTest {};

TEST_F(SaveScreenTest, CopiesEveryCellWhateverThePageAndSpeed) {
  DisplayText("saved", {.fg = 12, .bg = 1, .row = 3, .column = 4});
  screen.PutCell(25, 80, 0xDB, 0x4E);
  for (auto [page, fast] : {std::pair<int16_t, int16_t>{0, 1}, {0, 0}, {3, 0}}) {
    ScreenBuffer buffer;
    buffer.fill(0xFFFF);
    SaveScreen(buffer, page, fast);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), screen.Cells().cells.begin()));
    EXPECT_EQ(0x1C73, buffer[(3 - 1) * 80 + 4 - 1]);  // 's' light red on blue
    EXPECT_EQ(0x4EDB, buffer[1999]);
  }
}

}  // namespace

}  // namespace lintel
