// SPDX-License-Identifier: MIT
// The local keyboard read from the sysop's terminal (or any readable descriptor).
// Reads never block: poll() with no timeout, then at most one buffer's worth, and only
// when no parsed key is left, so keys typed ahead wait in the terminal, not here.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "terminal/key_parser.h"

namespace lintel {

class PosixKeyboard : public Keyboard {
 public:
  /// fd is read, never closed. Backspace is also the terminal's erase character when
  /// fd is a terminal. The clock times the escape time of a partial sequence.
  PosixKeyboard(int fd, const Clock& clock);
  std::string TakeKey() override;
  bool KeyWaiting() override;
  /// fd, or -1 once it reached its end or failed: nothing more to wait for.
  int WaitHandle() const override;
  int PendingMilliseconds() const override;
  bool KeyBuffered() override { return parser_.HasKey(); }
  void NoteReadiness(bool ready) override { polled_ = ready ? Polled::kReady : Polled::kNothing; }
  /// True once fd reached its end or failed; keys already read are still taken.
  bool Closed() const { return closed_; }

 private:
  void Fill();
  int fd_;
  const Clock& clock_;
  KeyParser parser_;
  bool closed_ = false;
  enum class Polled { kUnknown, kReady, kNothing };
  Polled polled_ = Polled::kUnknown;  // what the wait's poll() found, until the next look
};

}  // namespace lintel
