// SPDX-License-Identifier: MIT
#include "framework/caller_escapes.h"

#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/serial_line.h"
#include "platform/waiter.h"

namespace lintel {

namespace {
constexpr char kEsc = '\x1b';
constexpr size_t kMostDigits = 5;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Parameter (0-9 : ; < = > ?) and intermediate (blank to /) bytes of a CSI sequence.
bool IsCsiMiddle(char c) { return c >= 0x20 && c <= 0x3f; }
// The byte that ends a CSI sequence, and the one after ESC O.
bool IsFinal(char c) { return c >= 0x40 && c <= 0x7e; }

// Digits from at; false when there are none or too many. at ends after them.
bool Digits(std::string_view bytes, size_t& at) {
  size_t start = at;
  while (at < bytes.size() && IsDigit(bytes[at])) ++at;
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

int64_t CallerEscapeFilter::HeldUntilMs() const {
  return held_ == Held::kNothing ? Waiter::kNoDeadline : heldAtMs_ + kHoldMilliseconds;
}

void CallerEscapeFilter::Feed(char byte) {
  switch (held_) {
    case Held::kNothing:
      break;
    case Held::kEsc:
      if (byte == '[') {
        held_ = Held::kCsi;
        return;
      }
      if (byte == 'O') {
        held_ = Held::kSs3;
        return;
      }
      released_ += kEsc;  // not a sequence: the ESC goes on, and the byte is taken below
      held_ = Held::kNothing;
      break;
    case Held::kCsi:
      if (IsCsiMiddle(byte)) return;
      held_ = Held::kNothing;
      if (IsFinal(byte)) return;
      break;  // a control byte ends the sequence and is taken as usual
    case Held::kSs3:
      held_ = Held::kNothing;
      if (IsFinal(byte) || IsCsiMiddle(byte)) return;
      break;
  }
  if (byte == kEsc) {
    held_ = Held::kEsc;
    heldAtMs_ = Pf().clock->SteadyMilliseconds();
    return;
  }
  released_ += byte;
}

uint8_t CallerEscapeFilter::TakeByte() {
  SerialLine& line = *Pf().line;
  while (released_.empty()) {
    if (!line.ByteWaiting()) {
      if (held_ == Held::kNothing || Pf().clock->SteadyMilliseconds() < HeldUntilMs()) return 0;
      if (held_ == Held::kEsc) released_ += kEsc;  // a lone ESC; a begun sequence is dropped
      held_ = Held::kNothing;
      if (released_.empty()) return 0;
      break;
    }
    char byte = static_cast<char>(line.TakeByte());
    if (held_ != Held::kNothing) heldAtMs_ = Pf().clock->SteadyMilliseconds();
    Feed(byte);
  }
  auto byte = static_cast<uint8_t>(released_[0]);
  released_.erase(0, 1);
  return byte;
}

}  // namespace lintel
