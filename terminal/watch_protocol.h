// SPDX-License-Identifier: MIT
// What a door and its viewers say over the watch socket. Every message is a type byte,
// a four-byte big-endian payload length and the payload. I/O-free, so both ends and the
// tests share it.
//
// Door to viewer: 'S' the state record (key=value lines), 'F' a frame (the cursor, then
// the rows that changed since the frame last sent to that viewer, all 25 on the first),
// 'B' the bell, 'X' a refusal (a text) just before the door closes the connection.
// Viewer to door: 'H' hello (one byte: the viewer's erase character), 'K' keys (bytes
// exactly as the viewer's terminal sends them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/local_screen.h"

namespace lintel {

constexpr char kWatchState = 'S', kWatchFrame = 'F', kWatchBell = 'B', kWatchRefused = 'X';
constexpr char kWatchHello = 'H', kWatchKeys = 'K';
/// The largest payload either side accepts; a full frame takes about 4 KiB.
constexpr size_t kMaxWatchPayload = 16384;
constexpr size_t kWatchHeaderBytes = 5;
/// The status rows' cells: two rows of 80.
constexpr int kStatusRowCells = 2 * kScreenColumns;

/// What a viewer and the list are told beside the screen.
struct WatchState {
  int node = 0;
  std::string caller;  // code page 437, control characters removed
  int level = 0;
  int minutesLeft = 0;
  std::string
      stage;  // where the door is: "start", "question", "line 1", "line 2", "chat", "shell", "farewell"
  bool localDisplay = true;
  /// Rows 24 and 25 as the sysop's status line (or its key help) has them, whether or not
  /// the door paints them: kStatusRowCells cells of a character byte then an attribute
  /// byte. Empty from a door that sends none.
  std::string statusRows{};
  bool operator==(const WatchState&) const = default;
};

std::string EncodeWatchMessage(char type, std::string_view payload);
std::string EncodeWatchState(const WatchState& state);
/// False when a line is malformed or a number out of range; state then holds what was read.
bool DecodeWatchState(std::string_view payload, WatchState& state);
/// The payload of a frame message taking a viewer from last (nullptr: nothing) to now.
std::string EncodeWatchFrame(const ScreenCells* last, const ScreenCells& now);
/// Applies a frame payload; false (screen unchanged) when it is malformed.
bool ApplyWatchFrame(std::string_view payload, ScreenCells& screen);

/// Splits a byte stream into messages; a length above kMaxWatchPayload breaks it for good.
class WatchMessageReader {
 public:
  void Feed(std::string_view bytes);
  /// The next complete message; false when none is complete yet (or the stream broke).
  bool Next(char& type, std::string& payload);
  bool Broken() const { return broken_; }
  size_t Buffered() const { return buffer_.size() - from_; }

 private:
  std::string buffer_;
  size_t from_ = 0;
  bool broken_ = false;
};

}  // namespace lintel
