// UTF-8 both ways for the caller's line, through the one code page 437 table.
#include "terminal/caller_charset.h"

#include <cstdint>

#include "terminal/cp437.h"

bool CharsetIsUtf8(const std::optional<std::string>& value) {
  if (!value) return false;
  std::string lower;
  for (char c : *value) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == "utf-8" || lower == "utf8";
}

std::string Cp437TextToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += Cp437ToUtf8(byte);
    }
  }
  return text;
}

namespace {
// The length of the character a lead byte starts; 0 for a byte that starts none
// (a continuation byte, the overlong leads C0 and C1, F5-FF).
size_t LengthOfLead(uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 0;
}

// Whether the second byte may follow the lead: no overlong forms, no surrogates, nothing
// beyond U+10FFFF.
bool SecondByteFits(uint8_t lead, uint8_t byte) {
  if (lead == 0xE0) return byte >= 0xA0;
  if (lead == 0xED) return byte < 0xA0;
  if (lead == 0xF0) return byte >= 0x90;
  if (lead == 0xF4) return byte < 0x90;
  return true;
}

char32_t CodePointOf(const std::string& bytes) {
  auto lead = static_cast<uint8_t>(bytes[0]);
  char32_t point = lead & (0x7F >> bytes.size());
  for (size_t i = 1; i < bytes.size(); ++i) point = (point << 6) | (static_cast<uint8_t>(bytes[i]) & 0x3F);
  return point;
}
}  // namespace

void Utf8Decoder::Decode(std::string_view input, std::string& output) {
  for (char c : input) {
    auto byte = static_cast<uint8_t>(c);
    bool continuation = (byte & 0xC0) == 0x80;
    if (!pending_.empty() && continuation &&
        (pending_.size() > 1 || SecondByteFits(static_cast<uint8_t>(pending_[0]), byte))) {
      pending_ += c;
      if (pending_.size() < expected_) continue;
      int cp437 = Cp437FromCodePoint(CodePointOf(pending_));
      if (cp437 >= 0) output += static_cast<char>(cp437);
      pending_.clear();
      continue;
    }
    pending_.clear();  // a character cut short is dropped; this byte stands on its own
    if (byte < 0x80) {
      output += c;
    } else if (size_t length = LengthOfLead(byte); length != 0) {
      pending_ = c;
      expected_ = length;
    }
  }
}
