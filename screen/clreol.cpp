// SPDX-License-Identifier: MIT
// Clearing a line from a position to its end, locally and at the caller.
// The local copy of the clear string goes without the line end the console device was
// once given after it: on row 23 that line end scrolled the text window, moving the
// sysop's screen one row away from the caller's on every "press Enter" prompt.
#include "screen/clreol.h"

#include "dropfiles/caller_record.h"
#include "platform/platform.h"
#include "platform/serial_line.h"
#include "platform/steps.h"
#include "screen/display.h"
#include "terminal/local_screen.h"

namespace lintel {

void ClearToEndOfLine(int16_t row, int16_t column, int16_t bg) {
  LocationMarker marker(9102);
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return;

  marker.Set(9104);
  std::string fgPiece, bgPiece;
  AnsiColour(15, bg, fgPiece, bgPiece);
  std::string clear = fgPiece + bgPiece + Output.Esc + "[0K";

  marker.Set(9111);
  if (Caller.LocalDisplayOn != 0) {
    Pf().screen->SetCursor(row, column);
    marker.Set(9112);
    Pf().screen->WriteConsole(clear);
  }

  marker.Set(9116);
  if (Caller.LocalMode == 0) {
    marker.Set(9117);
    DisplayText("", {.fg = kBlack, .row = row, .column = column});
    marker.Set(9118);
    if (Caller.AnsiOn != 0) Pf().line->Send(clear);
  }

  marker.Set(9119);
  DisplayText("", {.fg = kBlack, .row = Output.CurrentRow, .column = Output.CurrentColumn});
  marker.Set(9131);
  // The local cursor follows the output position even while the local display is off.
  Pf().screen->SetCursor(Output.CurrentRow, Output.CurrentColumn);
}

}  // namespace lintel
