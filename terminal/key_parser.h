// SPDX-License-Identifier: MIT
// Bytes from the sysop's terminal to PC keys: characters, and extended keys as "\0" plus
// the PC scan code. Knows the xterm, VT220/linux console and rxvt sequences, the Meta
// forms of Alt (ESC prefix, or the eighth bit for Alt-X and Alt-N) and UTF-8 input.
// A partial sequence waits kEscapeMilliseconds on the caller's steady clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "terminal/utf8.h"

namespace lintel {

/// How long an ESC, or the start of a sequence or UTF-8 character, waits for the rest.
constexpr int kEscapeMilliseconds = 50;
/// The longest partial sequence kept; a longer one is dropped up to its final byte.
constexpr size_t kMaxSequenceBytes = 16;
/// Keys held and not yet taken; more are dropped, as the PC's typeahead buffer did.
constexpr size_t kMaxQueuedKeys = 256;

class KeyParser {
 public:
  /// eraseByte: the terminal's erase character (0: none); 8 and 127 are Backspace too.
  explicit KeyParser(uint8_t eraseByte = 0x7F) : eraseByte_(eraseByte) {}
  /// Decodes bytes read at steady time nowMs; complete keys join the queue.
  void Feed(std::string_view bytes, int64_t nowMs);
  /// Decides a partial sequence whose escape time has run out by nowMs.
  void Expire(int64_t nowMs);
  bool HasKey() const { return !keys_.empty(); }
  /// The oldest key, "" when none: one character, or "\0" + scan code.
  std::string TakeKey();
  /// Milliseconds until a partial sequence is decided (0: due now), or -1 for none.
  int PendingMilliseconds(int64_t nowMs) const;
  size_t PendingBytes() const { return pending_.size() + utf8_.Pending().size(); }
  size_t QueuedKeys() const { return keys_.size(); }

 private:
  void Byte(uint8_t byte, int64_t nowMs);
  void Ground(uint8_t byte, int64_t nowMs);
  void EscapeByte(uint8_t byte, int64_t nowMs);
  void Utf8Byte(uint8_t byte, int64_t nowMs);
  void Append(uint8_t byte);
  void Complete();
  void FlushUtf8AsBytes();
  void Push(std::string key);

  uint8_t eraseByte_;
  std::string pending_;  // an escape sequence, still incomplete
  Utf8Reader utf8_;      // a UTF-8 character, still incomplete (never both at once)
  int64_t pendingSinceMs_ = 0;
  bool skipping_ = false;  // an over-long sequence is being dropped up to its final byte
  bool afterCr_ = false;   // the last byte was CR: a LF straight after is the same Enter
  std::deque<std::string> keys_;
};

}  // namespace lintel
