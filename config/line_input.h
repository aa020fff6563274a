// SPDX-License-Identifier: MIT
// The keyboard's line input as driftcfg reads its answers: one field per line, blanks
// around it dropped, double quotes taken off, a comma outside quotes refused.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace lintel {

/// The one field of a typed line: without the blanks (spaces, tabs) around it and, when
/// it starts with a double quote, the text up to the closing quote (commas allowed; no
/// closing quote takes the rest of the line). nullopt when the line must be typed again
/// ("Redo from start"): a comma outside quotes, or more text after the closing quote.
std::optional<std::string> ParseInputField(std::string_view line);

/// Lines from a terminal or a script; LF, CR LF and CR alone each end a line.
class AnswerReader {
 public:
  explicit AnswerReader(std::istream& in) : in_(in) {}
  /// The next line without its line end; false when the input has ended (a last line
  /// without a line end still counts) or cannot be read.
  bool ReadLine(std::string& line);

 private:
  std::istream& in_;
  bool skipLineFeed_ = false;  // the last line ended in CR; an LF right after it belongs to it
};

}  // namespace lintel
