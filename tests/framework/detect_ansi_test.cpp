// SPDX-License-Identifier: MIT
// DetectAnsi's wait for the cursor-position report; the report that comes too late and
// every other escape sequence from the caller's terminal kept out of the answers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dropfiles/caller_record.h"
#include "framework/error_trap.h"
#include "framework/input.h"
#include "framework/session_times.h"
#include "framework/startup.h"
#include "framework/state.h"
#include "platform/failure.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

using Arrivals = std::vector<std::pair<int64_t, std::string>>;

class DetectAnsiTest : public SessionTest {
 protected:
  DetectAnsiTest() {
    uint16_t word = 0;
    line.Open(1, word, 0, 0, 0, 3, false);
    Begin(0);
  }
  // A remote caller with an hour left; the line emptied.
  void Begin(int16_t ansiOn) {
    ResetAllState();
    Caller.LocalMode = 0;
    Caller.ConnectSpeed = "2400";
    Caller.AnsiOn = ansiOn;
    Caller.ColourOn = -1;
    Caller.LocalDisplayOn = -1;
    Caller.TimeLeftAtStart = 60;
    Caller.DropFileKind = DropFileKind::kChainTxt;  // nothing to write back
    Caller.DoorStartMinutes = Caller.LogonMinutes = 10 * 60 + 31;
    UpdateSessionTimes();
    ArmCarrierWatch(true);
    line.Purge();
  }
  // The answer to an input as the door asks it (echo as line 1 does), under the trap.
  std::string Answer(int16_t maxLength) {
    static int16_t length;
    length = maxLength;
    EXPECT_EQ(42, RunWithErrorTrap([] {
                GetInput({.maxLength = length,
                          .timeoutSeconds = 75,
                          .echoFg = 4,
                          .autoEnter = 1,
                          .promptFg = 15,
                          .echo = 1});
                throw ProgramExit{42};
              }));
    return Input.InputResult;
  }
};

TEST_F(DetectAnsiTest, WaitEndsWithACompleteReportElseLastsTwoCountedSeconds) {
  struct Case {
    const char* name;
    Arrivals arrivals;
    int64_t endsAtMs;
    int16_t ansiOn;
  } cases[] = {
      {"report at once", {{5, "\x1b[24;80R"}}, 5, -1},
      {"report in pieces", {{5, "\x1b[2"}, {40, "4;8"}, {60, "0R"}}, 60, -1},
      {"a key, then the report", {{5, "x"}, {50, "\x1b[1;1R"}}, 50, -1},
      {"no reply", {}, 1978, 0},
      {"part of a report", {{5, "\x1b[24;"}}, 1978, -1},
      {"a bracket alone", {{5, "["}}, 1978, -1},
      {"not a report", {{5, "\x1b[24R"}}, 1978, -1},
      {"a key without a bracket", {{5, "y"}}, 1978, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(0);
    clock.Advance(1000 - clock.Now().millisecond);
    int64_t start = Now();
    for (const auto& [atMs, bytes] : c.arrivals) line.Arrive(start + atMs, bytes);
    line.ClearSent();
    DetectAnsi();
    EXPECT_EQ(c.endsAtMs, Now() - start);
    EXPECT_EQ(c.ansiOn, Caller.AnsiOn);
    EXPECT_EQ(" \x1b[6n", line.Sent());
    EXPECT_FALSE(line.ByteWaiting());  // the reply, and what came with it, is used up
  }
}

TEST_F(DetectAnsiTest, LateReportIsNotTakenAsKeys) {
  struct Case {
    const char* name;
    int16_t maxLength;
    Arrivals arrivals;
    const char* answer;
  } cases[] = {
      {"at the question", 1, {{2500, "\x1b[1;1R"}, {4000, "n"}}, "n"},
      {"amid line 1", 40, {{2500, "ab"}, {2600, "\x1b[1;1R"}, {2700, "c\r"}}, "abc"},
      {"split on a slow link", 40, {{2500, "\x1b[1"}, {2540, "0;8"}, {2580, "0R"}, {2700, "ok\r"}}, "ok"},
      {"typed with it", 40, {{2500, "a\x1b[1;1Rb\r"}}, "ab"},
      {"two in a row", 40, {{2500, "\x1b\x1b[1;1R\x1b[2;2Rz\r"}}, "z"},
      {"an unfinished report", 40, {{2500, "\x1b[12"}, {4000, "x\r"}}, "x"},
      {"Esc alone", 40, {{2500, "\x1b"}, {4000, "x\r"}}, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(-1);
    int64_t start = Now();
    for (const auto& [atMs, bytes] : c.arrivals) line.Arrive(start + atMs, bytes);
    DetectAnsi();
    EXPECT_EQ(1978, Now() - start);
    EXPECT_EQ(c.answer, Answer(c.maxLength));
  }
}

TEST_F(DetectAnsiTest, OrdinaryKeysAreNotHeldBack) {
  line.Arrive(1000, "a");
  EXPECT_EQ("a", Answer(1));
  EXPECT_EQ(1000, Now());
  line.Arrive(2000, "\x1b[Ax");  // the key after an arrow goes on at once too
  EXPECT_EQ("x", Answer(1));
  EXPECT_EQ(2000, Now());
}

// What a telnet client or terminal sends for the caller's arrows, function keys and the
// like never reaches an answer (nor DRIFT.DAT, nor the next caller's screen).
TEST_F(DetectAnsiTest, CallerEscapeSequencesAreNotText) {
  struct Case {
    const char* name;
    Arrivals arrivals;
    const char* answer;
  } cases[] = {
      {"arrows, CSI", {{10, "\x1b[D\x1b[Dab\x1b[A\x1b[C\r"}}, "ab"},
      {"arrows, SS3", {{10, "\x1bOAa\x1bOBb\x1bOC\x1bOD\r"}}, "ab"},
      {"function keys", {{10, "\x1bOP\x1b[15~\x1b[21~x\x1b[1;5P\r"}}, "x"},
      {"with modifiers", {{10, "\x1b[1;5Cx\x1b[3;2~y\r"}}, "xy"},
      {"Home, End, Delete", {{10, "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[3~ok\r"}}, "ok"},
      {"split over reads", {{10, "a\x1b"}, {30, "["}, {50, "2"}, {70, "1~b\r"}}, "ab"},
      {"parameters without end", {{10, "\x1b[" + std::string(100000, '1') + "Az\r"}}, "z"},
      {"a control byte ends one", {{10, "a\x1b[12\rb"}}, "a"},
      {"Esc then a letter", {{10, "\x1bxy\r"}}, "xy"},
      {"Esc Esc then a sequence", {{10, "\x1b\x1b[Dq\r"}}, "q"},
      {"a begun sequence that stops", {{10, "\x1b["}, {1000, "A\r"}}, "A"},
      {"SS3 that stops", {{10, "k\x1bO"}, {1000, "\r"}}, "k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(-1);
    int64_t start = Now();
    for (const auto& [atMs, bytes] : c.arrivals) line.Arrive(start + atMs, bytes);
    EXPECT_EQ(c.answer, Answer(40));
  }
}

}  // namespace

}  // namespace lintel
