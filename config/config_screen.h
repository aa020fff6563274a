// SPDX-License-Identifier: MIT
// driftcfg's screen: positioning, PC colours and code page 437 texts on the sysop's
// terminal as ANSI sequences and UTF-8, or plain lines when the output is no terminal.
// Rows and columns count from 1; colours are PC colour numbers (0 to 15).
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace lintel {

class ConfigScreen {
 public:
  /// screenControl: ANSI positioning and colour; otherwise each text goes out as plain
  /// text, texts placed on one row joined into one line, positions and colours dropped.
  ConfigScreen(std::ostream& out, bool screenControl);

  /// Clears the screen in the current colour; the cursor goes home.
  void Clear();
  /// Sets the drawing colour: foreground 0 to 15, background 0 to 15 (8 to 15 bright).
  void SetColour(int foreground, int background);
  /// Moves the cursor to row, column.
  void Locate(int row, int column);
  /// Writes cp437 text, then sysopText (the sysop's own bytes, control bytes shown as
  /// "?"), then a line end.
  void PrintLine(std::string_view cp437, std::string_view sysopText = {});
  /// Writes a prompt; the cursor stays after it, the rest of the row is cleared.
  void Prompt(std::string_view cp437);
  /// Notes that a line was read after a prompt; echo shows it (when the terminal did not):
  /// as the sysop's bytes, or, when cp437, as the code page 437 text it was stored as.
  /// Plain output ends the prompt's line.
  void AnswerTaken(std::string_view line, bool echo, bool cp437 = false);
  /// Writes 73 blanks at column 1 of the row, in the current colour.
  void BlankRow(int row);
  /// Leaves the terminal as the sysop's shell expects it: attributes reset, and after an
  /// interrupted run the cursor below the questions. Writes everything out.
  void Finish(bool interrupted);
  void Flush() { out_.flush(); }

 private:
  void PlaceText(std::string_view utf8);

  std::ostream& out_;
  bool screenControl_;
  // Plain output: the row and column the next text goes to, and the line still open.
  int row_ = 1;
  int column_ = 1;
  bool lineOpen_ = false;
  int openRow_ = 0;
  int openEndColumn_ = 0;
};

/// The ANSI sequence that selects PC colours foreground on background.
std::string TerminalColour(int foreground, int background);

/// The sysop's bytes fit for the terminal: control bytes become "?".
std::string ShowableText(std::string_view sysopText);

}  // namespace lintel
