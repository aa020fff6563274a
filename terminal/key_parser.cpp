// SPDX-License-Identifier: MIT
// The key table and the small state machine around it. An ESC starts a sequence: CSI
// (ESC [ parameters final), SS3 (ESC O parameters final), the linux console's ESC [ [
// letter, or ESC + letter for Alt. A complete sequence not in the table is dropped whole
// so that it never types letters; Esc alone is decided by the escape time.
#include "terminal/key_parser.h"

#include "terminal/cp437.h"
#include "terminal/pc_keys.h"

namespace lintel {

namespace {

constexpr uint8_t kEsc = 0x1B;

struct EscapeKey {
  std::string_view sequence;  // after the ESC
  uint8_t scanCode;
};

// clang-format off
const EscapeKey kEscapeKeys[] = {
    // Cursor keys: xterm, linux, rxvt; then application cursor mode.
    {"[A",   kScanUp},
    {"[B",   kScanDown},
    {"[C",   kScanRight},
    {"[D",   kScanLeft},
    {"OA",   kScanUp},
    {"OB",   kScanDown},
    {"OC",   kScanRight},
    {"OD",   kScanLeft},
    // Editing keys.
    {"[H",   kScanHome},
    {"OH",   kScanHome},
    {"[1~",  kScanHome},
    {"[7~",  kScanHome},
    {"[F",   kScanEnd},
    {"OF",   kScanEnd},
    {"[4~",  kScanEnd},
    {"[8~",  kScanEnd},
    {"[2~",  kScanInsert},
    {"[3~",  kScanDelete},
    {"[5~",  kScanPageUp},
    {"[6~",  kScanPageDown},
    {"[Z",   kScanShiftTab},
    // F1-F4: xterm.
    {"OP",   kScanF1},
    {"OQ",   kScanF2},
    {"OR",   kScanF3},
    {"OS",   kScanF4},
    // F1-F4: VT220, rxvt.
    {"[11~", kScanF1},
    {"[12~", kScanF2},
    {"[13~", kScanF3},
    {"[14~", kScanF4},
    // F1-F5: the linux console.
    {"[[A",  kScanF1},
    {"[[B",  kScanF2},
    {"[[C",  kScanF3},
    {"[[D",  kScanF4},
    {"[[E",  kScanF5},
    // F5-F12: all of them.
    {"[15~", kScanF5},
    {"[17~", kScanF6},
    {"[18~", kScanF7},
    {"[19~", kScanF8},
    {"[20~", kScanF9},
    {"[21~", kScanF10},
    {"[23~", kScanF11},
    {"[24~", kScanF12},
};
// clang-format on

bool IsLetter(uint8_t byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }
std::string AltOf(uint8_t letter) { return ExtendedKey(AltScanCode(static_cast<char>(letter))); }

bool IsFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsParameter(uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediate(uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }

// A byte 128-255 that is no part of a UTF-8 character: as itself, but the eighth-bit
// Meta forms of the two Alt keys the console knows.
std::string HighByte(uint8_t byte) {
  if (byte == ('x' | 0x80)) return AltOf('x');
  if (byte == ('n' | 0x80)) return AltOf('n');
  return std::string(1, static_cast<char>(byte));
}

}  // namespace

void KeyParser::Feed(std::string_view bytes, int64_t nowMs) {
  for (char byte : bytes) Byte(static_cast<uint8_t>(byte), nowMs);
}

void KeyParser::Byte(uint8_t byte, int64_t nowMs) {
  if (skipping_) {
    if (IsParameter(byte) || IsIntermediate(byte)) return;
    skipping_ = false;
    if (IsFinal(byte)) return;
    Ground(byte, nowMs);
  } else if (utf8_.InProgress()) {
    Utf8Byte(byte, nowMs);
  } else if (!pending_.empty()) {
    EscapeByte(byte, nowMs);
  } else {
    Ground(byte, nowMs);
  }
}

void KeyParser::Ground(uint8_t byte, int64_t nowMs) {
  bool sameEnter = afterCr_ && byte == '\n';
  afterCr_ = byte == '\r';
  if (sameEnter) return;
  if (byte == kEsc) {
    pending_.assign(1, static_cast<char>(byte));
    pendingSinceMs_ = nowMs;
  } else if (byte >= 0x80 && utf8_.Feed(byte) == Utf8Reader::Step::kMore) {
    pendingSinceMs_ = nowMs;  // a UTF-8 character begins
  } else if (byte == '\r' || byte == '\n') {
    Push("\r");
  } else if (byte == 8 || byte == 0x7F || (eraseByte_ != 0 && byte == eraseByte_)) {
    Push("\b");
  } else if (byte == 0) {
    Push(ExtendedKey(kScanCtrlAt));
  } else if (byte >= 0x80) {
    Push(HighByte(byte));
  } else {
    Push(std::string(1, static_cast<char>(byte)));
  }
}

void KeyParser::EscapeByte(uint8_t byte, int64_t nowMs) {
  if (pending_.size() == 1) {
    if (byte == '[' || byte == 'O') return Append(byte);
    pending_.clear();
    if (IsLetter(byte)) return Push(AltOf(byte));
    Push("\x1b");
    return Ground(byte, nowMs);  // ESC ESC is two Esc keys; ESC 1 is Esc and 1
  }
  bool csi = pending_[1] == '[';
  bool linuxFunction = csi && pending_.size() == 3 && pending_[2] == '[';
  bool linuxPrefix = csi && pending_.size() == 2 && byte == '[';
  if (linuxPrefix || (!linuxFunction && (IsParameter(byte) || (csi && IsIntermediate(byte))))) {
    return Append(byte);
  }
  if (IsFinal(byte) || (csi && !linuxFunction && byte == '$')) {  // rxvt: shifted keys end in $
    pending_ += static_cast<char>(byte);
    return Complete();
  }
  // The sequence is broken off by a byte that cannot be part of it.
  if (pending_.size() == 2) {
    if (csi) {
      Push("\x1b");
      Push("[");
    } else {
      Push(AltOf('O'));
    }
  }
  pending_.clear();
  Ground(byte, nowMs);
}

void KeyParser::Append(uint8_t byte) {
  pending_ += static_cast<char>(byte);
  if (pending_.size() > kMaxSequenceBytes) {
    pending_.clear();
    skipping_ = true;
  }
}

void KeyParser::Complete() {
  std::string_view sequence = std::string_view(pending_).substr(1);
  for (const EscapeKey& key : kEscapeKeys) {
    if (key.sequence == sequence) {
      Push(ExtendedKey(key.scanCode));
      break;
    }
  }
  pending_.clear();
}

void KeyParser::Utf8Byte(uint8_t byte, int64_t nowMs) {
  switch (utf8_.Feed(byte)) {
    case Utf8Reader::Step::kCharacter:
      if (int character = Cp437FromCodePoint(utf8_.CodePoint()); character >= 0)
        Push(std::string(1, static_cast<char>(character)));
      return;
    case Utf8Reader::Step::kBroken:
      FlushUtf8AsBytes();
      return Ground(byte, nowMs);
    default:
      return;
  }
}

void KeyParser::FlushUtf8AsBytes() {
  for (char byte : utf8_.Pending()) Push(HighByte(static_cast<uint8_t>(byte)));
  utf8_.Reset();
}

void KeyParser::Expire(int64_t nowMs) {
  if (PendingBytes() == 0 || nowMs - pendingSinceMs_ < kEscapeMilliseconds) return;
  if (utf8_.InProgress()) return FlushUtf8AsBytes();
  std::string sequence;
  sequence.swap(pending_);
  if (sequence.size() == 1) {
    Push("\x1b");
  } else if (sequence.size() == 2) {  // ESC O or ESC [ and nothing after
    if (IsLetter(static_cast<uint8_t>(sequence[1]))) {
      Push(AltOf(static_cast<uint8_t>(sequence[1])));
    } else {
      Push("\x1b");
      Push(sequence.substr(1));
    }
  }
  // A longer sequence cut short is no key: dropped.
}

std::string KeyParser::TakeKey() {
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

int KeyParser::PendingMilliseconds(int64_t nowMs) const {
  if (PendingBytes() == 0) return -1;
  int64_t left = pendingSinceMs_ + kEscapeMilliseconds - nowMs;
  return left < 0 ? 0 : static_cast<int>(left);
}

void KeyParser::Push(std::string key) {
  if (keys_.size() < kMaxQueuedKeys) keys_.push_back(std::move(key));
}

}  // namespace lintel
