// SPDX-License-Identifier: MIT
// UTF-8, the one decoder: the sysop's keys, the caller's line and driftcfg's answers all
// read it through Utf8Reader, so they agree on what a character is. Only well-formed
// characters count: no overlong form, no surrogate, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lintel {

/// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& text, char32_t codePoint);

/// Reads UTF-8 a byte at a time; a character may arrive over several reads.
class Utf8Reader {
 public:
  enum class Step {
    kPlain,      // no character was in progress and the byte starts none: ASCII, or a
                 // byte 128-255 that is no lead; the byte is the caller's to handle
    kMore,       // the byte starts or continues a character
    kCharacter,  // the byte ends a character: CodePoint()
    kBroken,     // the byte cannot go on the character in progress: Pending() holds the
                 // bytes so far, which are no character; the byte is not taken (Reset(),
                 // then feed it again: it may start a character of its own)
  };

  Step Feed(uint8_t byte);
  /// The character the last kCharacter ended.
  char32_t CodePoint() const { return codePoint_; }
  /// The bytes of a character in progress (or of a broken one).
  std::string_view Pending() const { return {pending_, length_}; }
  bool InProgress() const { return length_ != 0; }
  /// Forgets the character in progress.
  void Reset() { length_ = 0; }

 private:
  char pending_[4] = {};
  size_t length_ = 0;    // bytes in pending_
  size_t expected_ = 0;  // the length of the character pending_ begins
  char32_t codePoint_ = 0;
};

}  // namespace lintel
