// SPDX-License-Identifier: MIT
// Fixture for the text drop-file tests: the fake platform installed, all program-wide
// state reset, the clock at 21 December 1993 10:31:05, and helpers to put a drop file
// in place, run a reader or writer, and catch the run-time failure it throws.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "framework/state.h"
#include "platform/failure.h"
#include "platform/fake_files.h"
#include "platform/fake_platform.h"
#include "platform/platform.h"
#include "support/drop_file_lines.h"
#include "terminal/local_screen.h"

namespace lintel {

class TextDropTest : public ::testing::Test {
 protected:
  TextDropTest()
      : clock_({1993, 12, 21, 10, 31, 5, 0}),
        line_(clock_),
        keyboard_(clock_),
        waiter_(clock_, line_, keyboard_) {}

  void SetUp() override {
    ResetAllState();
    InstallFakePlatform(clock_, files_, line_, screen_, keyboard_, system_, waiter_);
  }
  void TearDown() override { InstallPlatform(Platform{}); }

  /// Puts the drop file at path with the lines joined by lineEnd (and one at the end).
  void PutLines(const std::string& path, const std::vector<std::string>& lines,
                const std::string& lineEnd = "\r\n") {
    std::string content;
    for (const std::string& l : lines) content += l + lineEnd;
    files_.Put(path, content);
    Caller.DropFilePath = path;
  }

  /// Runs the procedure and returns the run-time failure it threw, if any.
  static std::optional<RuntimeFailure> FailureOf(const std::function<void()>& procedure) {
    try {
      procedure();
    } catch (const RuntimeFailure& failure) {
      return failure;
    }
    return std::nullopt;
  }

  /// What the framework does between reading and writing back: the session's minutes.
  static void SetSessionMinutes(int16_t timeLeft, int16_t minutesUsed) {
    Caller.TimeLeftMinutes = timeLeft;
    Caller.MinutesUsed = minutesUsed;
  }

  /// A missing file stops the reader with error 53 at its location number.
  void ExpectMissingFileFails(void (*reader)(), const std::string& path, int location) {
    Caller.DropFilePath = path;
    std::optional<RuntimeFailure> failure = FailureOf(reader);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(kErrorFileNotFound, failure->errorNumber());
    EXPECT_EQ(location, failure->location());
  }

  /// A write that fails (disk full, access denied) is a failure at the writer's
  /// location number, and the old file stays as it was.
  void ExpectFailedWriteKeepsFile(void (*writer)(), int location) {
    const std::string before = files_.Get(Caller.DropFilePath);
    for (int errorNumber : {kErrorDiskFull, kErrorPermissionDenied}) {
      files_.FailWrites(Caller.DropFilePath, errorNumber);
      std::optional<RuntimeFailure> failure = FailureOf(writer);
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(errorNumber, failure->errorNumber());
      EXPECT_EQ(location, failure->location());
      EXPECT_EQ(before, files_.Get(Caller.DropFilePath));
    }
  }

  FakeClock clock_;
  FakeSerialLine line_;
  FakeKeyboard keyboard_;
  FakeWaiter waiter_;
  FakeSystem system_;
  FakeFiles files_;
  LocalScreen screen_;
};

}  // namespace lintel
