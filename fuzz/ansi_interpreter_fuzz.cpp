// SPDX-License-Identifier: MIT
// The console device's ANSI interpreter on any bytes a program writes: the same screen
// whatever the writes' boundaries, and the cursor always on the screen.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_platform.h"
#include "terminal/local_screen.h"

using namespace lintel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool textArea = data[1] & 1;  // the door's 23-row window, else the whole screen
  std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t cut = data[0] % (bytes.size() + 1);

  LocalScreen whole, pieces;
  if (textArea) {
    whole.SetWindow(1, 23);
    pieces.SetWindow(1, 23);
  }
  whole.WriteConsole(bytes);
  pieces.WriteConsole(bytes.substr(0, cut));
  pieces.WriteConsole(bytes.substr(cut));
  Check(whole.Cells() == pieces.Cells());
  Check(whole.CursorRow() >= 1 && whole.CursorRow() <= kScreenRows);
  Check(whole.CursorColumn() >= 1 && whole.CursorColumn() <= kScreenColumns);
  return 0;
}
