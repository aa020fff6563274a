// SPDX-License-Identifier: MIT
// Line input. A CR ends a line at once (the LF of a CR LF is dropped when the next line
// is read), so a script that sends CR alone is never left waiting for a byte more.
#include "config/line_input.h"

namespace lintel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> ParseInputField(std::string_view line) {
  std::string_view field = TrimBlanks(line);
  if (!field.empty() && field.front() == '"') {
    std::string_view inside = line.substr(line.find('"') + 1);
    std::size_t closing = inside.find('"');
    if (closing == std::string_view::npos) return std::string(inside);
    if (!TrimBlanks(inside.substr(closing + 1)).empty()) return std::nullopt;
    return std::string(inside.substr(0, closing));
  }
  if (field.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(field);
}

bool AnswerReader::ReadLine(std::string& line) {
  line.clear();
  std::istream::int_type c = in_.get();
  if (skipLineFeed_ && c == '\n') c = in_.get();
  skipLineFeed_ = false;
  if (c == std::istream::traits_type::eof()) return false;
  while (c != std::istream::traits_type::eof()) {
    if (c == '\n') return true;
    if (c == '\r') {
      skipLineFeed_ = true;
      return true;
    }
    line += static_cast<char>(c);
    c = in_.get();
  }
  return true;
}

}  // namespace lintel
