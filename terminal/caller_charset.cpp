// SPDX-License-Identifier: MIT
// The caller's character set: the choice, and UTF-8 in through the one decoder.
#include "terminal/caller_charset.h"

#include <cstdint>

namespace lintel {

bool CharsetIsUtf8(const std::optional<std::string>& value) {
  if (!value) return false;
  std::string lower;
  for (char c : *value) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == "utf-8" || lower == "utf8";
}

void Utf8Decoder::Decode(std::string_view input, std::string& output) {
  for (size_t i = 0; i < input.size();) {
    auto byte = static_cast<uint8_t>(input[i]);
    switch (reader_.Feed(byte)) {
      case Utf8Reader::Step::kPlain:
        if (byte < 0x80) output += input[i];  // a stray byte 128-255 is dropped
        break;
      case Utf8Reader::Step::kMore:
        break;
      case Utf8Reader::Step::kCharacter:
        if (int character = Cp437FromCodePoint(reader_.CodePoint()); character >= 0)
          output += static_cast<char>(character);
        break;
      case Utf8Reader::Step::kBroken:
        reader_.Reset();  // a character cut short is dropped; this byte stands on its own
        continue;
    }
    ++i;
  }
}

}  // namespace lintel
