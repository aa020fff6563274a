/*
 * Locale-free text helpers, each returning a new string.
 */
#include "framework/text_util.h"

std::string ToUpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::string TwoDigits(int value) {
  // Only the last two digits count: 2005 gives 5, then "05".
  std::string digits = std::to_string(value % 100);
  return digits.size() < 2 ? "0" + digits : digits;
}
