// SPDX-License-Identifier: MIT
// The fake platform for screen tests: an opened fake line, a virtual local screen with
// the door's text window, clean program-wide state, and an ANSI colour caller.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dropfiles/caller_record.h"
#include "framework/state.h"
#include "platform/fake_files.h"
#include "platform/fake_platform.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "screen/display.h"
#include "terminal/local_screen.h"

namespace lintel {

#define ESC "\x1b"
#define RESET ESC "[0m"

class ScreenTest : public ::testing::Test {
 protected:
  FakeClock clock{{1993, 12, 21, 10, 31, 5, 0}};
  FakeSerialLine line{clock};
  LocalScreen screen;
  FakeKeyboard keyboard{clock};
  FakeSystem system;
  FakeWaiter waiter{clock, line, keyboard};
  FakeFiles files;

  void SetUp() override {
    InstallFakePlatform(clock, files, line, screen, keyboard, system, waiter);
    uint16_t word = 0;
    line.Open(1, word, 8, 1, 0, 3, true);
    ResetAllState();
    Caller.AnsiOn = -1;
    Caller.ColourOn = -1;
    Caller.LocalDisplayOn = -1;
    screen.SetWindow(1, 23);
  }

  void TearDown() override {
    SetBetweenStepsHook(nullptr);
    SetAfterClearHook(nullptr);
    InstallPlatform(Platform{});
  }

  /// What the caller got since the last call.
  std::string Sent() {
    std::string sent = line.Sent();
    line.ClearSent();
    return sent;
  }

  /// count characters of a local row from column on.
  std::string LocalText(int row, int column, int count) const {
    return screen.Cells().RowText(row).substr(column - 1, count);
  }

  /// Puts "row N" at the start of rows 1..23 of the local screen.
  void NumberLocalRows() {
    for (int row = 1; row <= 23; ++row) {
      std::string label = "row " + std::to_string(row);
      for (size_t i = 0; i < label.size(); ++i)
        screen.PutCell(row, 1 + static_cast<int>(i), static_cast<uint8_t>(label[i]), 0x07);
    }
  }
};

}  // namespace lintel
