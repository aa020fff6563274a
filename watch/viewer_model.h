// SPDX-License-Identifier: MIT
// driftwatch attached to one door, as a value: what the door said, how tall the terminal
// is, and what to draw and send next. No I/O: the loop (viewer.cpp) feeds it the bytes it
// reads and writes out what it hands back.
//
// The terminal: the door's 80 x 25 screen in rows 1-25. Below it, as far as the terminal
// reaches: the status rows (the door's status line or key help, rows 26 and 27, from 27
// rows on) and the viewer's own state line (node, caller, level, minutes, stage, local
// display: row 28 from 28 rows on, row 26 on a terminal of exactly 26 rows). The window
// title always carries the state line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "terminal/local_screen.h"
#include "terminal/watch_protocol.h"

namespace lintel {

/// Ctrl-]: leaves the door running and the viewer ends.
constexpr char kDetachKey = 0x1D;

enum class ViewerEnd { kDetached, kSessionEnded, kSignalled, kFailed };

class ViewerModel {
 public:
  /// label names the node in messages; terminalRows is the terminal's height.
  ViewerModel(std::string label, int terminalRows);

  /// The opening: the hello to the door (eraseByte: the terminal's erase character) and
  /// the alternate screen on the terminal.
  void Begin(uint8_t eraseByte);
  /// Bytes read from the door's socket.
  void FromDoor(std::string_view bytes);
  /// The door closed the connection.
  void DoorClosed();
  /// Bytes typed on the terminal: sysop keys for the door, up to the detach key.
  void Typed(std::string_view bytes);
  void TerminalGone();
  void Signalled();
  /// The loop itself failed (message: why).
  void Failed(std::string message);
  /// The terminal changed size: everything is drawn again.
  void Resized(int terminalRows);

  /// What to write to the terminal and to the door since the last call.
  std::string TakeTerminalBytes();
  std::string TakeDoorBytes();

  bool Ended() const { return ended_; }
  ViewerEnd End() const { return end_; }
  /// The line for the user once it has ended.
  const std::string& Message() const { return message_; }
  /// The closing bytes: the terminal back to its normal screen, then (after the session
  /// ended) the door's last screen as lines that stay readable there.
  static std::string LeaveBytes();
  std::string LastScreenBytes() const;

  const ScreenCells& Screen() const { return screen_; }
  const WatchState& State() const { return state_; }

 private:
  void Take(char type, const std::string& payload);
  void Finish(ViewerEnd end, std::string message);
  void DrawScreen();
  void DrawBelow(bool whole);
  std::string StateLine() const;

  std::string label_;
  int rows_;
  WatchMessageReader reader_;
  ScreenCells screen_;
  std::unique_ptr<ScreenCells> drawn_;  // what the terminal shows of the screen; null: nothing known
  WatchState state_;
  bool haveScreen_ = false, haveState_ = false;
  std::string drawnStatusRows_, drawnStateLine_, drawnTitle_;
  std::string toTerminal_, toDoor_;
  bool ended_ = false;
  ViewerEnd end_ = ViewerEnd::kSessionEnded;
  std::string message_;
};

}  // namespace lintel
