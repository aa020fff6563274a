// SPDX-License-Identifier: MIT
// Rows 24 and 25 of the local screen: the sysop's status line, the key help, and the
// local display switch. Both rows are composed cell by cell and then drawn on the local
// screen only; text that would pass column 80 is cut there. The watch viewers are handed
// the same cells whether or not they are drawn (StatusRowBytes).
#include "framework/status_line.h"

#include <array>
#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/text_rules.h"
#include "framework/state.h"
#include "framework/status.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "screen/display.h"
#include "terminal/local_screen.h"

namespace lintel {

namespace {

constexpr uint8_t kBar = 0x70;       // black on grey
constexpr uint8_t kNode = 0x4E;      // yellow on red
constexpr uint8_t kBlinking = 0xF0;  // blinking black on grey
constexpr uint8_t kText = 0x0F;      // white on black, the door's drawing colour
constexpr uint8_t kPlain = 0x07;     // grey on black

// Rows 24 and 25 composed in full, then written in a few runs: printable runs of one
// colour through the console (one screen update each), control characters (the arrows
// of the key help, anything odd in a name) as direct cells, so no byte is interpreted.
class StatusRows {
 public:
  StatusRows() { cells_.fill(kBar << 8 | ' '); }
  /// Puts text at (row 24 or 25, column), cut at column 80; returns the column after it.
  int Put(int row, int column, const std::string& text, uint8_t attribute = kBar) {
    for (unsigned char c : text) {
      if (column >= 1 && column <= kScreenColumns) cells_[Index(row, column)] = attribute << 8 | c;
      ++column;
    }
    return column;
  }
  void Draw() const {
    LocalScreen& screen = *Pf().screen;
    for (int row = 24; row <= 25; ++row) {
      for (int column = 1; column <= kScreenColumns;) {
        uint16_t first = cells_[Index(row, column)];
        uint8_t attribute = first >> 8;
        if ((first & 0xFF) < 32) {
          screen.PutCell(row, column++, first & 0xFF, attribute);
          continue;
        }
        std::string run;
        int start = column;
        for (; column <= kScreenColumns; ++column) {
          uint16_t cell = cells_[Index(row, column)];
          if (cell >> 8 != attribute || (cell & 0xFF) < 32) break;
          run += static_cast<char>(cell & 0xFF);
        }
        screen.SetCursor(row, start);
        screen.SetColour(attribute);
        screen.Print(run);
      }
    }
  }
  /// Character then attribute, cell by cell.
  std::string Bytes() const {
    std::string bytes;
    for (uint16_t cell : cells_) {
      bytes += static_cast<char>(cell & 0xFF);
      bytes += static_cast<char>(cell >> 8);
    }
    return bytes;
  }

 private:
  static int Index(int row, int column) { return (row - 24) * kScreenColumns + column - 1; }
  std::array<uint16_t, 2 * kScreenColumns> cells_;
};

// A number right-aligned so that it ends in column 73 (four wide from 70 above 999,
// three wide from 71 otherwise).
void PutMinutes(StatusRows& rows, int row, int minutes) {
  std::string digits = std::to_string(minutes);
  int width = minutes > 999 ? 4 : 3;
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  rows.Put(row, 74 - static_cast<int>(digits.size()), digits);
}

std::string TimesOnText(int timesOn) {
  std::string digits = std::to_string(timesOn);
  if (timesOn >= 1000) return digits.insert(digits.size() - 3, ",");
  if (timesOn < 10) return " " + digits + " ";
  return digits;
}

std::string NodeText() { return std::to_string(Caller.NodeNumber) + (Caller.NodeNumber < 10 ? " " : ""); }

bool PcboardFamily() { return IsPcboardFamily(Caller.DropFileKind); }

// The window widened to reach rows 24 and 25, the cursor hidden while they are drawn.
void BeginStatusRows() {
  LocalScreen& screen = *Pf().screen;
  screen.SetWindow(1, kScreenRows);
  screen.ShowCursor(false);
}

// The window back to the text area, the cursor where the door's output goes on.
void EndStatusRows() {
  LocalScreen& screen = *Pf().screen;
  screen.SetWindow(1, kTextRows);
  screen.SetColour(kText);
  screen.SetCursor(Output.CurrentRow, Output.CurrentColumn);
  screen.ShowCursor(true);
}

// Rows 24 and 25 of the status line: caller, door, minutes, level, times on, clock.
StatusRows ComposeStatusLine() {
  StatusRows rows;
  int column = rows.Put(24, 1, NodeText(), kNode);
  std::string who = "(" + Caller.ConnectSpeed;
  if (Caller.LocalMode == 0 && Caller.ErrorCorrected != 0) who += "E";
  column = rows.Put(24, column, who + ") " + Caller.UserFullName);
  std::string door = Session.DoorName + Session.DoorVersion;
  int doorColumn = (79 - static_cast<int>(door.size())) / 2;
  if (column > doorColumn) doorColumn = column + 2;
  rows.Put(24, doorColumn, door);
  PutMinutes(rows, 24, Caller.MinutesUsed);
  if (PcboardFamily()) rows.Put(24, 74, Caller.SysopNextFlag.substr(0, 1), kBlinking);
  rows.Put(24, 75, Caller.LogonTimeText);

  rows.Put(25, 1, Caller.AnsiOn != 0 ? "G" : "A");
  rows.Put(25, 3, "(" + Caller.LastCallDate + ")  ");
  // Nothing gives the number in front of the level a value, so it always reads 0.
  rows.Put(25, 15, "Sec(0)=" + std::to_string(Caller.SecurityLevel));
  column = rows.Put(25, 27, "Times On=" + TimesOnText(Caller.TimesOn));
  rows.Put(25, column,
           "  Up:Dn=" + std::to_string(Caller.UploadCount) + ":" + std::to_string(Caller.DownloadCount));
  rows.Put(25, 60, "HOME=Help");
  PutMinutes(rows, 25, Caller.TimeLeftMinutes);
  rows.Put(25, 75, CurrentTimeText());
  return rows;
}

// Rows 24 and 25 of the key help, with the printer, page bell and alarm toggles.
StatusRows ComposeKeyHelp() {
  StatusRows rows;
  int column = rows.Put(24, 1, NodeText(), kNode);
  // Characters 24 to 27 are the arrows up, down, right and left of code page 437.
  if (PcboardFamily()) {
    rows.Put(24, column,
             "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1A = Level+   \x1B = Level-");
  } else {
    rows.Put(24, column,
             " \x18 = Add Time     \x19 = Subtract Time     \x1A = Add Level     \x1B = Subtract Level ");
  }
  rows.Put(25, 1, "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat");
  rows.Put(25, 12, Caller.PrinterOn == -1 ? "Y" : "N");
  rows.Put(25, 24, Caller.PageBellOn == -1 ? "Y" : "N");
  rows.Put(25, 47, Caller.CallerAlarmOn == -1 ? "Y" : "N");
  return rows;
}

}  // namespace

void PaintStatusLine() {
  Console.HelpLineShown = 0;
  BeginStatusRows();
  ComposeStatusLine().Draw();
  EndStatusRows();
}

void ToggleHelpLine() {
  LocationMarker marker(11111);
  if (Console.HelpLineShown != 0) {
    Console.HelpLineShown = 0;
    if (Caller.LocalDisplayOn != 0) RefreshStatus();
    return;
  }
  Console.HelpLineShown = 1;
  if (Caller.LocalDisplayOn == 0 || Console.StatusLineOff != 0) return;

  BeginStatusRows();
  Pf().screen->SetCursor(24, 1);
  ComposeKeyHelp().Draw();
  EndStatusRows();
}

std::string StatusRowBytes() {
  return (Console.HelpLineShown != 0 ? ComposeKeyHelp() : ComposeStatusLine()).Bytes();
}

void ToggleLocalDisplay() {
  LocalScreen& screen = *Pf().screen;
  screen.SetWindow(1, kScreenRows);
  if (Caller.LocalDisplayOn != 0) {
    Caller.LocalDisplayOn = 0;
    screen.SetColour(kPlain);
    screen.SetCursor(1, 1);
    screen.ShowCursor(false);
    screen.Clear();
    return;
  }
  Caller.LocalDisplayOn = -1;
  screen.SetCursor(24, 1);
  screen.ShowCursor(true);
  StatusRows().Draw();  // two grey bars
  screen.SetColour(kPlain);
  screen.SetWindow(1, kTextRows);
  screen.SetCursor(1, 1);
  screen.ShowCursor(true);
  RefreshStatus();
}

}  // namespace lintel
