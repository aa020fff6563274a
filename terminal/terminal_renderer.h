// SPDX-License-Identifier: MIT
// The renderer of the local screen: turns the frame last drawn on a real terminal and
// the frame wanted now into the bytes that take the terminal from one to the other.
// Pure: no I/O, so tests compare bytes. Rows and columns count from 1, as ANSI does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/local_screen.h"

namespace lintel {

/// The bytes that draw now over last (nullptr: the terminal is unknown, so it is
/// cleared and every cell drawn). Only changed cells are sent, a row's nearby changes
/// as one run; colours and the cursor are set explicitly. Empty when nothing changed.
std::string RenderFrame(const ScreenCells* last, const ScreenCells& now);

/// The screen as lines for a terminal's normal (scrolling) screen, where it stays
/// readable after a program ends: each row from column 1 in its colours, trailing blanks
/// on black left out, then a colour reset and CR LF; blank rows at the foot left out.
std::string RenderScreenAsLines(const ScreenCells& screen);

/// The SGR sequence for a PC attribute: foreground 30-37 (90-97 when bright),
/// background 40-47, 5 for the blink bit, after a reset so nothing else carries over.
std::string_view SgrOfAttribute(uint8_t attribute);

}  // namespace lintel
