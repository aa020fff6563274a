// Rows 24 and 25 of the local screen: the sysop's status line, the key help and the
// local display switch. They are never sent to the caller.
#pragma once

/// Paints rows 24 and 25 (caller, door, minutes, level, times on, clock); clears
/// HelpLineShown. Leaves the window at rows 1-23 and the cursor at the output position.
void PaintStatusLine();
/// Shows the key help in rows 24 and 25, or goes back to the status line.
void ToggleHelpLine();
/// F9: the local display off (screen cleared) or on (status rows repainted).
void ToggleLocalDisplay();
