// SPDX-License-Identifier: MIT
// A whole door session on the fake platform: the fakes installed, all program-wide
// state reset, the clock at 10:31:00 on 21 December 1993 unless a test sets it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/fake_files.h"
#include "platform/fake_platform.h"
#include "platform/platform.h"
#include "support/drop_file_lines.h"
#include "terminal/local_screen.h"

namespace lintel {

/// Remembers whether any frame shown on the local screen held a watched text.
class ScreenWatcher : public ScreenMirror {
 public:
  void Watch(const std::string& text) { watched_.emplace_back(text, false); }
  bool Saw(const std::string& text) const;
  void Present(const ScreenCells& screen) override;
  void Bell() override { ++bells; }
  int bells = 0;

 private:
  std::vector<std::pair<std::string, bool>> watched_;
};

class SessionTest : public ::testing::Test {
 protected:
  SessionTest();
  ~SessionTest() override;

  /// Runs ThoughtMain with the error trap, as main does; returns the exit code.
  int RunDoor(const std::string& commandLine);
  /// Runs ThoughtMain started with the long form's arguments (which must parse).
  int RunDoorWithOptions(const std::vector<std::string>& arguments);
  /// Sets the fake clock's wall time (the steady count keeps running).
  void SetTime(int hour, int minute, int second, int day = 21);
  int64_t Now() const { return clock.SteadyMilliseconds(); }
  /// The error log's contents.
  std::string ErrorLog() const { return files.Get("LINTEL.ERR"); }
  /// Whether the local screen shows the text anywhere.
  bool ScreenShows(const std::string& text) const;

  FakeClock clock;
  FakeSerialLine line{clock};
  FakeKeyboard keyboard{clock};
  FakeSystem system;
  FakeWaiter waiter{clock, line, keyboard};
  FakeFiles files;
  LocalScreen screen;
  ScreenWatcher screenWatch;
};

}  // namespace lintel
