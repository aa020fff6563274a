// SPDX-License-Identifier: MIT
#include "terminal/utf8.h"

namespace lintel {

namespace {

// The length of the character a lead byte starts; 0 for a byte that starts none
// (ASCII, a continuation byte, the overlong leads C0 and C1, F5-FF).
size_t LengthOfLead(uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 0;
}

// Whether the byte may follow the lead: a continuation byte, and for these four leads
// within the range that keeps out overlong forms, surrogates and code points past
// U+10FFFF.
bool SecondByteFits(uint8_t lead, uint8_t byte) {
  if ((byte & 0xC0) != 0x80) return false;
  if (lead == 0xE0) return byte >= 0xA0;
  if (lead == 0xED) return byte < 0xA0;
  if (lead == 0xF0) return byte >= 0x90;
  if (lead == 0xF4) return byte < 0x90;
  return true;
}

}  // namespace

void AppendUtf8(std::string& text, char32_t codePoint) {
  if (codePoint < 0x80) {
    text += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | (codePoint >> 6));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    text += static_cast<char>(0xE0 | (codePoint >> 12));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (codePoint >> 18));
    text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

Utf8Reader::Step Utf8Reader::Feed(uint8_t byte) {
  if (length_ == 0) {
    expected_ = LengthOfLead(byte);
    if (expected_ == 0) return Step::kPlain;
    pending_[length_++] = static_cast<char>(byte);
    codePoint_ = byte & (0x7F >> expected_);
    return Step::kMore;
  }
  bool fits = length_ == 1 ? SecondByteFits(static_cast<uint8_t>(pending_[0]), byte) : (byte & 0xC0) == 0x80;
  if (!fits) return Step::kBroken;
  pending_[length_++] = static_cast<char>(byte);
  codePoint_ = codePoint_ << 6 | (byte & 0x3F);
  if (length_ < expected_) return Step::kMore;
  length_ = 0;
  return Step::kCharacter;
}

}  // namespace lintel
