// SPDX-License-Identifier: MIT
// driftcfg's screen. ANSI colours come from the PC numbers (PC blue is 1, ANSI blue 4);
// bright colours use the 90-97 and 100-107 forms, which today's terminals all show.
#include "config/config_screen.h"

#include "terminal/cp437.h"

namespace lintel {

namespace {

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kBlankWidth = 73;

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Columns a UTF-8 text takes: each character one cell.
int Cells(std::string_view utf8) {
  int cells = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++cells;
  return cells;
}

}  // namespace

std::string TerminalColour(int foreground, int background) {
  foreground = Clamp(foreground, 0, 15);
  background = Clamp(background, 0, 15);
  int fg = (foreground < 8 ? 30 : 90) + kPcToAnsi[foreground % 8];
  int bg = (background < 8 ? 40 : 100) + kPcToAnsi[background % 8];
  return "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

std::string ShowableText(std::string_view sysopText) {
  std::string shown(sysopText);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

ConfigScreen::ConfigScreen(std::ostream& out, bool screenControl)
    : out_(out), screenControl_(screenControl) {}

void ConfigScreen::Clear() {
  if (screenControl_) out_ << "\x1b[2J\x1b[H";
  row_ = column_ = 1;
}

void ConfigScreen::SetColour(int foreground, int background) {
  if (screenControl_) out_ << TerminalColour(foreground, background);
}

void ConfigScreen::Locate(int row, int column) {
  row_ = Clamp(row, 1, 25);
  column_ = Clamp(column, 1, 80);
  if (screenControl_) out_ << "\x1b[" << row_ << ';' << column_ << 'H';
}

// Plain output: a text to the right of the open line's end on the same row continues
// that line; any other text starts a new one.
void ConfigScreen::PlaceText(std::string_view utf8) {
  if (lineOpen_ && row_ == openRow_ && column_ >= openEndColumn_)
    out_ << std::string(column_ - openEndColumn_, ' ');
  else if (lineOpen_)
    out_ << '\n';
  out_ << utf8;
  lineOpen_ = true;
  openRow_ = row_;
  openEndColumn_ = column_ + Cells(utf8);
}

void ConfigScreen::PrintLine(std::string_view cp437, std::string_view sysopText) {
  std::string text = Cp437TextToUtf8(cp437) + ShowableText(sysopText);
  if (screenControl_)
    out_ << text << "\r\n";
  else
    PlaceText(text);
  row_ = Clamp(row_ + 1, 1, 25);
  column_ = 1;
}

void ConfigScreen::Prompt(std::string_view cp437) {
  std::string text = Cp437TextToUtf8(cp437);
  if (screenControl_)
    out_ << text << "\x1b[K";  // a refused answer typed earlier must not show beside it
  else
    PlaceText(text);
  out_.flush();
}

void ConfigScreen::AnswerTaken(std::string_view line, bool echo, bool cp437) {
  if (echo) out_ << (cp437 ? Cp437TextToUtf8(ShowableText(line)) : ShowableText(line));
  if (!screenControl_ && lineOpen_) {
    out_ << '\n';
    lineOpen_ = false;
  }
  row_ = Clamp(row_ + 1, 1, 25);
  column_ = 1;
}

void ConfigScreen::BlankRow(int row) {
  if (!screenControl_) return;
  Locate(row, 1);
  out_ << std::string(kBlankWidth, ' ') << "\r\n";
  row_ = Clamp(row + 1, 1, 25);
  column_ = 1;
}

void ConfigScreen::Finish(bool interrupted) {
  if (screenControl_) {
    if (interrupted) out_ << "\x1b[17;1H";
    out_ << "\x1b[0m";
  } else if (lineOpen_) {
    out_ << '\n';
    lineOpen_ = false;
  }
  out_.flush();
}

}  // namespace lintel
