// SPDX-License-Identifier: MIT
// The local screen shown on the sysop's real terminal: each Present sends what changed
// since the frame last drawn. Writes never block the door: a terminal that is slow gets
// the newest frame once it has taken the last one, and one that is gone gets nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "terminal/local_screen.h"

namespace lintel {

class TerminalMirror : public ScreenMirror {
 public:
  /// fd: the sysop's terminal, written and never closed here.
  explicit TerminalMirror(int fd);
  ~TerminalMirror() override;
  TerminalMirror(const TerminalMirror&) = delete;
  TerminalMirror& operator=(const TerminalMirror&) = delete;

  /// Enters the alternate screen and clears it, then draws every cell of the frame last
  /// presented, if any. Until Begin (and after End) a Present only keeps its frame.
  void Begin();
  /// Leaves the alternate screen with colours reset and the cursor shown, waiting a
  /// short while at most for output still owed. Safe without a Begin, and twice.
  void End();
  /// End, then the newest frame written on the normal screen as lines, so that the last
  /// local screen can still be read once the door has gone.
  void Finish();
  /// Forgets the frame drawn, so that the next Present draws every cell.
  void Repaint();
  void Present(const ScreenCells& screen) override;
  void Bell() override;
  /// Sends a frame held back while the terminal was behind, once it has room; cheap
  /// when there is none. For the wait loop, so the screen catches up while idle.
  void Catchup();
  /// The terminal to poll() for room while a frame waits to be drawn, else -1.
  int PendingOutputHandle() const {
    return !gone_ && begun_ && (unsentFrom_ < unsent_.size() || wanted_) ? fd_ : -1;
  }
  /// True once a write failed for good: nothing is written any more.
  bool Gone() const { return gone_; }

 private:
  void Send(std::string_view bytes);
  bool Flush(int waitMilliseconds);
  void Draw(const ScreenCells& screen);
  bool Write(std::string_view bytes, size_t& written);

  int fd_;                          // where the bytes go: our own non-blocking opening of the terminal, or fd
  int ownFd_ = -1;                  // that opening, closed with us
  bool toggleNonBlocking_ = false;  // fd_ is shared: non-blocking only around each write
  bool mayRaiseSigpipe_ = false;    // a pipe or socket, not a terminal
  bool gone_ = false, begun_ = false;
  std::unique_ptr<ScreenCells> last_;    // the frame the terminal shows once unsent_ is out
  std::unique_ptr<ScreenCells> wanted_;  // a newer frame held back while behind
  std::string unsent_;
  size_t unsentFrom_ = 0;
};

}  // namespace lintel
