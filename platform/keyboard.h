// SPDX-License-Identifier: MIT
// The local keyboard as PC keys. Only the sysop's terminal feeds it.
#pragma once

#include <string>

namespace lintel {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  /// The next key: "" when none; one character; or "\0" + scan code for an extended
  /// key (arrows, Home, F1-F10, Alt+letter). Esc alone is "\x1b"; Backspace is "\b".
  virtual std::string TakeKey() = 0;
  virtual bool KeyWaiting() = 0;
  /// A descriptor to poll() for keys, or -1.
  virtual int WaitHandle() const { return -1; }
  /// When a partial escape sequence waits to be decided: milliseconds until it is.
  virtual int PendingMilliseconds() const { return -1; }
  /// A key already read and parsed (no system call): the wait's look before it sleeps.
  virtual bool KeyBuffered() { return KeyWaiting(); }
  /// What the wait's poll() just found on WaitHandle(), for the next look only: input
  /// (read without asking again) or none (nothing read).
  virtual void NoteReadiness(bool ready) { (void)ready; }
};

}  // namespace lintel
