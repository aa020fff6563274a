// The terminal's answer to the cursor-position request, ESC [ row ; column R: recognised
// while DetectAnsi waits for it, and taken out of the caller's keys when it comes later.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class ReportMatch { kNone, kPrefix, kComplete };

/// How far bytes (starting with ESC) go as a cursor-position report; 1 to 5 digits each.
ReportMatch MatchCursorReport(std::string_view bytes);

/// The caller's bytes with late cursor-position reports taken out. Bytes that may begin
/// a report (from ESC on) are held until the report is complete (dropped), cannot be one
/// (passed on at once) or nothing more has come for kHoldMilliseconds (passed on).
class CursorReportFilter {
 public:
  static constexpr int kHoldMilliseconds = 250;
  /// Takes a byte from the line through the filter, 0 when none is ready.
  uint8_t TakeByte();
  /// Bytes passed on and not yet taken: the next TakeByte returns one without waiting.
  bool Ready() const { return !released_.empty(); }
  /// When held bytes are due to be passed on (steady milliseconds), or Waiter::kNoDeadline.
  int64_t HeldUntilMs() const;

 private:
  std::string held_, released_;
  int64_t heldAtMs_ = 0;
  void Release();
};
