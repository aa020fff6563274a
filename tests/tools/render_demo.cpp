// SPDX-License-Identifier: MIT
// render_demo: draws a screen of PC cells on the terminal through the raw mode, the
// terminal mirror and the keyboard, shows the code of each key pressed, and ends on q
// with the terminal as it found it. Run by the tmux end-to-end test.
#include <poll.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/posix_keyboard.h"
#include "platform/raw_terminal.h"
#include "platform/terminal_mirror.h"
#include "terminal/local_screen.h"

using namespace lintel;

namespace {

// Only the steady count is real here. The main loop does its waiting in poll(), so Sleep can
// return at once and Now can give an empty date.
class SteadyClock : public Clock {
 public:
  LocalDateTime Now() const override { return {}; }
  int64_t SteadyMilliseconds() const override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }
  void Sleep(int) override {}
};

// Rows and columns count from 1, so row 5, column 20 is cell 4 * 80 + 19 = 339. Text that would
// pass column 80 is cut instead of running into the next row; the row itself isn't checked.
void Put(ScreenCells& frame, int row, int column, const std::string& text, uint8_t attribute) {
  for (size_t i = 0; i < text.size() && column + static_cast<int>(i) <= kScreenColumns; ++i) {
    frame.cells[(row - 1) * kScreenColumns + column - 1 + i] =
        static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(text[i]));
  }
}

ScreenCells DemoFrame() {
  ScreenCells frame;
  frame.cells.fill(0x0720);
  Put(frame, 1, 1, "Render demo", 0x0F);
  const int top = 5, bottom = 9, left = 20, right = 59;
  // Two corners and 59 - 20 - 1 = 38 line characters fill columns 20 to 59 exactly.
  Put(frame, top, left, "\xC9" + std::string(right - left - 1, '\xCD') + "\xBB", 0x1E);
  for (int row = top + 1; row < bottom; ++row) {
    Put(frame, row, left, "\xBA" + std::string(right - left - 1, ' ') + "\xBA", 0x1E);
  }
  Put(frame, bottom, left, "\xC8" + std::string(right - left - 1, '\xCD') + "\xBC", 0x1E);
  Put(frame, top + 2, left + 12, "Drift", 0x1C);
  Put(frame, top + 2, left + 18, "door", 0x9A);  // blinking
  Put(frame, 24, 1, std::string(80, ' '), 0x70);
  Put(frame, 24, 2, "\x18 = Time+  \x19 = Time-  \x1A = Level+  \x1B = Level-", 0x70);
  // The # lands in cell 24 * 80 + 79 = 1999, the last of the frame.
  Put(frame, 25, 1, std::string(79, ' ') + "#", 0x70);  // the bottom-right cell too
  Put(frame, 25, 2, "Key ----   q ends", 0x70);
  frame.cursorRow = 12;
  frame.cursorColumn = 1;
  return frame;
}

}  // namespace

int main() {
  RawTerminal raw;
  raw.Start(0);
  TerminalMirror mirror(1);
  mirror.Begin();
  SteadyClock clock;
  PosixKeyboard keyboard(0, clock);
  ScreenCells frame = DemoFrame();
  mirror.Present(frame);
  for (;;) {
    std::string key = keyboard.TakeKey();
    if (key.empty()) {
      // Without a handle there is nothing to wait on, and going round again would spin.
      if (keyboard.WaitHandle() < 0) break;
      pollfd entry{keyboard.WaitHandle(), POLLIN, 0};
      poll(&entry, 1, keyboard.PendingMilliseconds());
      continue;
    }
    if (key == "q") break;
    // The first byte is the low half: "a" shows as 0061, and the two bytes 00 48 as 4800. The
    // result has at most four hex digits, so it exactly covers the "Key ----" field.
    int code = static_cast<uint8_t>(key[0]) + 256 * (key.size() > 1 ? static_cast<uint8_t>(key[1]) : 0);
    char text[16];
    std::snprintf(text, sizeof text, "Key %04X", code);
    Put(frame, 25, 2, text, 0x70);
    mirror.Present(frame);
  }
  // Undone in the reverse order of the start: the mirror first, then the raw mode.
  mirror.End();
  raw.Stop();
  return 0;
}
