// SPDX-License-Identifier: MIT
// Escape sequences from the caller's terminal: the answer to the cursor-position request,
// ESC [ row ; column R, recognised while DetectAnsi waits for it; and every CSI or SS3
// sequence (arrows, function keys, a report that comes late) taken out of the caller's keys,
// so that none of it reaches an answer as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lintel {

enum class ReportMatch { kNone, kPrefix, kComplete };

/// How far bytes (starting with ESC) go as a cursor-position report; 1 to 5 digits each.
ReportMatch MatchCursorReport(std::string_view bytes);

/// The caller's bytes with CSI (ESC [ parameters, intermediates, final byte) and SS3
/// (ESC O and one byte) sequences dropped whole, however long their parameters. Bytes from
/// an ESC on are held until the sequence is complete (dropped), cannot be one (an ESC
/// before any other byte is passed on with it, as a lone ESC was) or nothing more has come
/// for kHoldMilliseconds: then a lone ESC is passed on and a begun sequence dropped. A
/// control byte inside a sequence ends it: the sequence is dropped, the byte taken as usual.
class CallerEscapeFilter {
 public:
  static constexpr int kHoldMilliseconds = 250;
  /// Takes a byte from the line through the filter, 0 when none is ready.
  uint8_t TakeByte();
  /// Bytes passed on and not yet taken: the next TakeByte returns one without waiting.
  bool Ready() const { return !released_.empty(); }
  /// When held bytes are due to be passed on (steady milliseconds), or Waiter::kNoDeadline.
  int64_t HeldUntilMs() const;

 private:
  enum class Held { kNothing, kEsc, kCsi, kSs3 };
  Held held_ = Held::kNothing;
  std::string released_;
  int64_t heldAtMs_ = 0;
  /// Takes one byte from the line into the state; the bytes it lets through go to released_.
  void Feed(char byte);
};

}  // namespace lintel
