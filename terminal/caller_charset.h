// SPDX-License-Identifier: MIT
// The caller's character set at the very edge of the line: inside the door every text
// is code page 437; a caller on a UTF-8 terminal (LINTEL_CHARSET=utf-8) gets and sends
// UTF-8. Bytes 0-127 pass as they are both ways: controls and escape sequences are
// never glyphs on the wire.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/cp437.h"  // Cp437TextToUtf8, the way out
#include "terminal/utf8.h"

namespace lintel {

/// Whether the value of LINTEL_CHARSET asks for UTF-8 ("utf-8" or "utf8", any case);
/// anything else, and no value, is code page 437.
bool CharsetIsUtf8(const std::optional<std::string>& value);

/// UTF-8 from the caller to code page 437, a character at a time, kept across reads so
/// a character split between two reads still arrives whole.
class Utf8Decoder {
 public:
  /// Appends input to output: ASCII as it is, each UTF-8 character as its code page 437
  /// byte; a character without one, a malformed sequence and a stray byte are dropped.
  void Decode(std::string_view input, std::string& output);
  /// Forgets a character in progress.
  void Reset() { reader_.Reset(); }

 private:
  Utf8Reader reader_;
};

}  // namespace lintel
