// SPDX-License-Identifier: MIT
// Rows 24 and 25 of the local screen: the sysop's status line, the key help and the
// local display switch. They are never sent to the caller.
#pragma once

#include <string>

namespace lintel {

/// Paints rows 24 and 25 (caller, door, minutes, level, times on, clock); clears
/// HelpLineShown. Leaves the window at rows 1-23 and the cursor at the output position.
void PaintStatusLine();
/// Shows the key help in rows 24 and 25, or goes back to the status line.
void ToggleHelpLine();
/// What rows 24 and 25 hold for the sysop now, painted or not (StatusLineOff, the local
/// display off): the key help while HelpLineShown, else the status line. Two rows of 80
/// cells, each its character byte then its attribute byte; for the watch viewers.
std::string StatusRowBytes();
/// F9: the local display off (screen cleared) or on (status rows repainted).
void ToggleLocalDisplay();

}  // namespace lintel
