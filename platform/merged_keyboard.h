// SPDX-License-Identifier: MIT
// The sysop's keyboard as the framework reads it: the local terminal's keys and the
// watch viewers' keys, both sysop keys. The caller's line never feeds it.
#pragma once

#include <string>

#include "platform/keyboard.h"
#include "platform/watch.h"

namespace lintel {

class MergedKeyboard : public Keyboard {
 public:
  /// Both must outlive it; the local keys are taken first.
  MergedKeyboard(Keyboard& local, Watch& watch) : local_(local), watch_(watch) {}
  std::string TakeKey() override;
  bool KeyWaiting() override;
  int WaitHandle() const override { return local_.WaitHandle(); }
  int PendingMilliseconds() const override;
  bool KeyBuffered() override { return local_.KeyBuffered() || watch_.KeyWaiting(); }
  void NoteReadiness(bool ready) override { local_.NoteReadiness(ready); }

 private:
  Keyboard& local_;
  Watch& watch_;
};

}  // namespace lintel
