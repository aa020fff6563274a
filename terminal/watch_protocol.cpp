// SPDX-License-Identifier: MIT
// The watch messages. A frame sends whole rows: a typed character changes one row, so a
// frame is about 170 bytes while someone types, and a full screen about 4 KiB.
#include "terminal/watch_protocol.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace lintel {

namespace {

constexpr size_t kRowBytes = 1 + 2 * kScreenColumns;  // row index, then character and attribute per cell
constexpr size_t kFrameHead = 3;                      // cursor row, cursor column, cursor shown

void AppendField(std::string& out, std::string_view key, std::string_view value) {
  out.append(key);
  out += '=';
  for (char c : value)
    if (static_cast<uint8_t>(c) >= 0x20) out += c;  // a name can never break the line format
  out += '\n';
}

bool ParseNumber(std::string_view text, int low, int high, int& value) {
  int parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

// The status rows as hex digits: their bytes are any of the 256, the record is lines of text.
std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

bool BytesOfHex(std::string_view hex, std::string& bytes) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (hex.size() != 4 * kStatusRowCells) return false;
  std::string out;
  for (size_t at = 0; at < hex.size(); at += 2) {
    int high = digit(hex[at]), low = digit(hex[at + 1]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high << 4 | low);
  }
  bytes = std::move(out);
  return true;
}

}  // namespace

std::string EncodeWatchMessage(char type, std::string_view payload) {
  std::string out;
  out.reserve(kWatchHeaderBytes + payload.size());
  out += type;
  auto size = static_cast<uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((size >> shift) & 0xFF);
  out.append(payload);
  return out;
}

std::string EncodeWatchState(const WatchState& state) {
  std::string out;
  AppendField(out, "node", std::to_string(state.node));
  AppendField(out, "caller", state.caller);
  AppendField(out, "level", std::to_string(state.level));
  AppendField(out, "minutes", std::to_string(state.minutesLeft));
  AppendField(out, "stage", state.stage);
  AppendField(out, "display", state.localDisplay ? "on" : "off");
  if (state.statusRows.size() == 2 * kStatusRowCells) AppendField(out, "status", HexOf(state.statusRows));
  return out;
}

bool DecodeWatchState(std::string_view payload, WatchState& state) {
  bool good = true;
  while (!payload.empty()) {
    size_t end = payload.find('\n');
    if (end == std::string_view::npos) return false;
    std::string_view line = payload.substr(0, end);
    payload.remove_prefix(end + 1);
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "node")
      good = ParseNumber(value, 0, 99999, state.node) && good;
    else if (key == "caller")
      state.caller = value;
    else if (key == "level")
      good = ParseNumber(value, -32768, 32767, state.level) && good;
    else if (key == "minutes")
      good = ParseNumber(value, -99999, 99999, state.minutesLeft) && good;
    else if (key == "stage")
      state.stage = value;
    else if (key == "display")
      state.localDisplay = value == "on";
    else if (key == "status")
      good = BytesOfHex(value, state.statusRows) && good;
    // Unknown keys are a newer door's: skipped.
  }
  return good;
}

std::string EncodeWatchFrame(const ScreenCells* last, const ScreenCells& now) {
  std::string out;
  out += static_cast<char>(now.cursorRow);
  out += static_cast<char>(now.cursorColumn);
  out += static_cast<char>(now.cursorShown ? 1 : 0);
  for (int rowIndex = 0; rowIndex < kScreenRows; ++rowIndex) {
    const uint16_t* row = &now.cells[rowIndex * kScreenColumns];
    if (last != nullptr && std::equal(row, row + kScreenColumns, &last->cells[rowIndex * kScreenColumns]))
      continue;
    out += static_cast<char>(rowIndex);
    for (int columnIndex = 0; columnIndex < kScreenColumns; ++columnIndex) {
      out += static_cast<char>(row[columnIndex] & 0xFF);
      out += static_cast<char>(row[columnIndex] >> 8);
    }
  }
  return out;
}

bool ApplyWatchFrame(std::string_view payload, ScreenCells& screen) {
  if (payload.size() < kFrameHead || (payload.size() - kFrameHead) % kRowBytes != 0) return false;
  auto byte = [&](size_t at) { return static_cast<uint8_t>(payload[at]); };
  int row = byte(0), column = byte(1);
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns || byte(2) > 1) return false;
  for (size_t at = kFrameHead; at < payload.size(); at += kRowBytes)
    if (byte(at) >= kScreenRows) return false;
  screen.cursorRow = row;
  screen.cursorColumn = column;
  screen.cursorShown = byte(2) == 1;
  for (size_t at = kFrameHead; at < payload.size(); at += kRowBytes) {
    uint16_t* cells = &screen.cells[byte(at) * kScreenColumns];
    for (int columnIndex = 0; columnIndex < kScreenColumns; ++columnIndex)
      cells[columnIndex] =
          static_cast<uint16_t>(byte(at + 2 + 2 * columnIndex) << 8 | byte(at + 1 + 2 * columnIndex));
  }
  return true;
}

void WatchMessageReader::Feed(std::string_view bytes) {
  if (broken_) return;
  if (from_ > 0 && from_ == buffer_.size()) {
    buffer_.clear();
    from_ = 0;
  }
  buffer_.append(bytes);
}

bool WatchMessageReader::Next(char& type, std::string& payload) {
  if (broken_ || buffer_.size() - from_ < kWatchHeaderBytes) return false;
  uint32_t size = 0;
  for (int i = 1; i <= 4; ++i) size = size << 8 | static_cast<uint8_t>(buffer_[from_ + i]);
  if (size > kMaxWatchPayload) {
    broken_ = true;
    buffer_.clear();
    from_ = 0;
    return false;
  }
  if (buffer_.size() - from_ < kWatchHeaderBytes + size) return false;
  type = buffer_[from_];
  payload.assign(buffer_, from_ + kWatchHeaderBytes, size);
  from_ += kWatchHeaderBytes + size;
  if (from_ > 65536) {  // keep the buffer from growing with a long-lived stream
    buffer_.erase(0, from_);
    from_ = 0;
  }
  return true;
}

}  // namespace lintel
