/*
 * Sifts the line's bytes through two buffers: TakeByte gathers a possible report in held_ and has
 * MatchCursorReport judge the whole of it after each byte. A complete match is dropped, a failed
 * one moves to released_ through Release, and a prefix waits for its deadline. released_ is
 * drained before the line is read again, which keeps the bytes in order.
 */
#include "framework/cursor_report.h"

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/serial_line.h"
#include "platform/waiter.h"

namespace {
constexpr char kEsc = '\x1b';
constexpr size_t kMostDigits = 5;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from at; false when there are none or too many. at ends after them.
bool Digits(std::string_view bytes, size_t& at) {
  size_t start = at;
  while (at < bytes.size() && IsDigit(bytes[at])) ++at;
  // The cap also bounds held_: a sixth digit breaks the match.
  return at > start && at - start <= kMostDigits;
}
}  // namespace

ReportMatch MatchCursorReport(std::string_view bytes) {
  if (bytes.empty() || bytes[0] != kEsc) return ReportMatch::kNone;
  if (bytes.size() == 1) return ReportMatch::kPrefix;
  if (bytes[1] != '[') return ReportMatch::kNone;
  size_t at = 2;
  if (at == bytes.size()) return ReportMatch::kPrefix;
  if (!Digits(bytes, at)) return ReportMatch::kNone;
  if (at == bytes.size()) return ReportMatch::kPrefix;
  if (bytes[at++] != ';') return ReportMatch::kNone;
  if (at == bytes.size()) return ReportMatch::kPrefix;
  if (!Digits(bytes, at)) return ReportMatch::kNone;
  if (at == bytes.size()) return ReportMatch::kPrefix;
  if (bytes[at++] != 'R') return ReportMatch::kNone;
  return at == bytes.size() ? ReportMatch::kComplete : ReportMatch::kNone;
}

int64_t CursorReportFilter::HeldUntilMs() const {
  return held_.empty() ? Waiter::kNoDeadline : heldAtMs_ + kHoldMilliseconds;
}

void CursorReportFilter::Release() {
  // A byte that broke the match may itself begin the next report.
  bool keepLast = held_.size() > 1 && held_.back() == kEsc;
  // Held ESC [ 1 ESC releases ESC [ 1 and keeps the second ESC as a new prefix.
  released_ += keepLast ? held_.substr(0, held_.size() - 1) : held_;
  held_ = keepLast ? std::string(1, kEsc) : std::string();
}

uint8_t CursorReportFilter::TakeByte() {
  SerialLine& line = *Pf().line;
  while (released_.empty()) {
    if (!line.ByteWaiting()) {
      if (held_.empty() || Pf().clock->SteadyMilliseconds() < HeldUntilMs()) return 0;
      released_ += held_;
      held_.clear();
      break;
    }
    char byte = static_cast<char>(line.TakeByte());
    if (held_.empty() && byte != kEsc) return static_cast<uint8_t>(byte);
    held_ += byte;
    // Each held byte restarts the wait, so the deadline counts from the latest byte, not from the
    // ESC.
    heldAtMs_ = Pf().clock->SteadyMilliseconds();
    ReportMatch match = MatchCursorReport(held_);
    if (match == ReportMatch::kComplete) {
      // Nothing is released here, so the loop goes on to whatever follows the report.
      held_.clear();
    } else if (match == ReportMatch::kNone) {
      Release();
    }
  }
  auto byte = static_cast<uint8_t>(released_[0]);
  released_.erase(0, 1);
  return byte;
}
