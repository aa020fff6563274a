// SPDX-License-Identifier: MIT
// render_bench: the cost of rendering a full 80 x 25 screen of colour text, every cell
// changed, drawn on an unknown terminal and over a previous frame.
#include <chrono>
#include <cstdio>
#include <string>

#include "terminal/local_screen.h"
#include "terminal/terminal_renderer.h"

using namespace lintel;

namespace {

// Every cell differs from the same cell of the frame with the other seed, and colours
// change from cell to cell, so the renderer sends a colour with nearly every character.
ScreenCells ColourFrame(int seed) {
  ScreenCells frame;
  for (int i = 0; i < kScreenCells; ++i) {
    uint8_t character = static_cast<uint8_t>(0x21 + (i * 7 + seed) % 0xDE);  // ASCII and box characters
    uint8_t attribute = static_cast<uint8_t>((i * 13 + seed * 5) % 0x80 | 0x01);
    frame.cells[i] = static_cast<uint16_t>(attribute << 8 | character);
  }
  frame.cursorRow = 12;
  frame.cursorColumn = 40;
  return frame;
}

// What the door writes for a full screen: 23 rows of 80 characters, each row a few
// positioned runs with their own ANSI colour sequences, as DisplayText sends them.
std::string ColourAnsiText(int seed) {
  std::string text = "\x1b[2J";
  for (int row = 1; row <= 23; ++row) {
    for (int run = 0; run < 8; ++run) {
      int fg = (row + run + seed) % 8, bg = (row * 3 + run) % 8;
      text += "\x1b[" + std::to_string(row) + ";" + std::to_string(run * 10 + 1) + "f\x1b[" +
              std::to_string((run + seed) % 2) + ";3" + std::to_string(fg) + ";4" + std::to_string(bg) + "m";
      for (int i = 0; i < 10; ++i) text += static_cast<char>(i % 3 == 0 ? 0xCD : 'A' + (row + run + i) % 26);
      text += "\x1b[0m";
    }
  }
  return text;
}

volatile size_t sink;  // keeps the frames rendered from being optimised away

template <typename Render>
void Measure(const char* name, Render render) {
  size_t bytes = render().size();  // warm up, and the size of one frame
  int frames = 0;
  auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double> elapsed{};
  while ((elapsed = std::chrono::steady_clock::now() - start).count() < 1.0) {
    for (int i = 0; i < 100; ++i) sink = sink + render().size();
    frames += 100;
  }
  std::printf("%-34s %8.2f us/frame  %6zu bytes/frame  (%d frames)\n", name, elapsed.count() * 1e6 / frames,
              bytes, frames);
}

}  // namespace

int main() {
  ScreenCells first = ColourFrame(0), second = ColourFrame(1);
  int same = 0;
  for (int i = 0; i < kScreenCells; ++i) same += first.cells[i] == second.cells[i];
  std::printf("80 x 25 colour screens, %d of %d cells unchanged between the two frames\n", same,
              kScreenCells);
  Measure("full frame on an unknown terminal", [&] { return RenderFrame(nullptr, first); });
  Measure("every cell changed from last frame", [&] { return RenderFrame(&first, second); });
  Measure("nothing changed", [&] { return RenderFrame(&first, first); });
  ScreenCells oneCell = first;
  oneCell.cells[12 * kScreenColumns + 40] ^= 0x0001;
  Measure("one cell changed", [&] { return RenderFrame(&first, oneCell); });

  // Interpreting what the door writes into the local screen, then rendering the frame.
  std::string texts[2] = {ColourAnsiText(0), ColourAnsiText(1)};
  LocalScreen screen;
  ScreenCells last = screen.Cells();
  int which = 0;
  Measure("interpret + render a full colour screen", [&] {
    screen.WriteConsole(texts[which ^= 1]);
    std::string bytes = RenderFrame(&last, screen.Cells());
    last = screen.Cells();
    return bytes;
  });
  return 0;
}
