// SPDX-License-Identifier: MIT
// GetInput's watchdogs with a remote caller on the fake line.
#include <gtest/gtest.h>

#include <algorithm>

#include "dropfiles/caller_record.h"
#include "framework/error_trap.h"
#include "framework/input.h"
#include "framework/session_times.h"
#include "framework/startup.h"
#include "framework/state.h"
#include "platform/failure.h"
#include "platform/steps.h"
#include "screen/display.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

class WatchdogTest : public SessionTest {
 protected:
  WatchdogTest() {
    Caller.LocalMode = 0;
    Caller.ConnectSpeed = "2400";
    Caller.AnsiOn = -1;
    Caller.ColourOn = -1;
    Caller.LocalDisplayOn = -1;
    Caller.TimeLeftAtStart = 60;
    Caller.BbsName = "Harbor BBS";
    Session.DoorName = "HARBORBELL";
    Caller.DropFileKind = DropFileKind::kChainTxt;  // nothing to write back
    Caller.DoorStartMinutes = 10 * 60 + 31;
    Caller.LogonMinutes = 10 * 60 + 31;
    UpdateSessionTimes();
    uint16_t word = 0;
    line.Open(1, word, 0, 0, 0, 3, false);
    ArmCarrierWatch(true);
  }
  // GetInput as the door calls it, with the trap, as a whole program run.
  int Answer(int16_t maxLength, int32_t timeoutSeconds, int16_t autoEnter = 1) {
    static int16_t length, enter;
    static int32_t timeout;
    length = maxLength;
    timeout = timeoutSeconds;
    enter = autoEnter;
    return RunWithErrorTrap([] {
      GetInput({.maxLength = length,
                .timeoutSeconds = timeout,
                .echoFg = 4,
                .autoEnter = enter,
                .promptFg = 15,
                .echo = 1});
      throw ProgramExit{42};  // the answer came back
    });
  }
};

TEST_F(WatchdogTest, KeyboardTimeoutAfterFiveMinutes) {
  EXPECT_EQ(0, Answer(0, 0));
  EXPECT_NE(std::string::npos, line.Sent().find("Keyboard timeout after 5.0 minutes . . .\x1b[0m\a"));
  EXPECT_NE(std::string::npos, line.Sent().find("Thank you for using"));
  EXPECT_GE(Now(), 301 * 1000);
  EXPECT_LT(Now(), 320 * 1000);
}

TEST_F(WatchdogTest, KeyboardTimeoutAcrossMidnight) {
  SetTime(23, 58, 0);
  Caller.DoorStartMinutes = Caller.LogonMinutes = 23 * 60 + 58;
  UpdateSessionTimes();
  EXPECT_EQ(0, Answer(0, 0));
  EXPECT_NE(std::string::npos, line.Sent().find("Keyboard timeout after 5.0 minutes"));
  EXPECT_LT(Now(), 320 * 1000);
}

TEST_F(WatchdogTest, TimeoutCountsFromEntryEvenWhileTyping) {
  for (int second = 1; second < 90; ++second) line.Arrive(second * 1000, "a");
  EXPECT_EQ(42, Answer(0, 75));
  EXPECT_EQ("-1", Input.InputResult);
  EXPECT_GE(Now(), 76 * 1000);
  EXPECT_LT(Now(), 78 * 1000);
}

TEST_F(WatchdogTest, TimeExpiresWhenAMinuteOrLessIsLeft) {
  Caller.TimeLeftAtStart = 3;
  UpdateSessionTimes();
  for (int second = 1; second < 400; second += 20) line.Arrive(second * 1000, "a");
  EXPECT_EQ(0, Answer(0, 0));
  EXPECT_NE(std::string::npos, line.Sent().find("Sorry, but your time has expired!"));
  EXPECT_GE(Now(), 120 * 1000);
  EXPECT_LT(Now(), 181 * 1000);
}

TEST_F(WatchdogTest, CarrierLossEndsWithoutFarewell) {
  line.Arrive(1000, "ab");
  line.DropCarrierAt(5000);
  EXPECT_EQ(0, Answer(0, 0));
  EXPECT_EQ(std::string::npos, line.Sent().find("Thank you for using"));
  EXPECT_TRUE(ScreenShows("Carrier lost ... Loading Harbor BBS"));
  EXPECT_LT(Now(), 7000);
}

// With nothing typed the wait sleeps from one second that has something to do to the
// next: the resets of the 50-55 s window (remote callers only), the :00/:30 refresh and
// the question's timeout, each at the start of its second.
TEST_F(WatchdogTest, AnIdleQuestionWakesOnlyForWhatIsDue) {
  const struct {
    const char* name;
    int16_t localMode;
    const char* speed;
    int resets;
  } cases[] = {{"remote", 0, "2400", 3}, {"local", 1, "LOCAL", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Caller.LocalMode = c.localMode;
    Caller.ConnectSpeed = c.speed;
    int closes = line.CloseCount();
    waiter.waits = 0;
    int64_t start = Now();
    EXPECT_EQ(42, Answer(1, 75));
    EXPECT_EQ("-1", Input.InputResult);
    EXPECT_EQ(76 * 1000, Now() - start);
    EXPECT_EQ(c.resets, line.CloseCount() - closes);  // at 50, 52 and 54 s: each reset waits 2 s
    EXPECT_LE(waiter.waits, 12);                      // not one a second
    clock.Advance(1000 - clock.Now().millisecond);
  }
}

// The refresh at 10:33:00 leaves a minute: the session ends at the next second's pass,
// not at the next refresh.
TEST_F(WatchdogTest, TimeExpiresAtTheSecondAfterTheRefreshThatFindsItGone) {
  SetTime(10, 31, 0);
  Caller.TimeLeftAtStart = 3;
  UpdateSessionTimes();
  int64_t start = Now();
  EXPECT_EQ(0, Answer(0, 0));
  EXPECT_NE(std::string::npos, line.Sent().find("Sorry, but your time has expired!"));
  EXPECT_LT(Now() - start, 121 * 1000 + 10 * 1000);  // and the end's own pauses
}

TEST_F(WatchdogTest, IdleCallerGetsThePortResetWithoutLosingInput) {
  line.Arrive(60 * 1000, "ok\r");
  EXPECT_EQ(42, Answer(0, 0));
  EXPECT_EQ("ok", Input.InputResult);
  EXPECT_GE(line.OpenCount(), 2);  // opened by the fixture, reopened in the 50-55 s window
  EXPECT_EQ(line.OpenCount() - 1, line.CloseCount());  // closed before each reopening
  EXPECT_TRUE(line.IsOpen());
  EXPECT_TRUE(line.Watching());
}

TEST_F(WatchdogTest, OnlyCharactersThirtyTwoToOneTwentySixReachTheAnswer) {
  std::string noise;
  for (int b = 0; b < 256; ++b)
    if (b != 8 && b != 13 && b != 127) noise += static_cast<char>(b);  // the editing keys
  line.Arrive(1000, noise + "\r");
  EXPECT_EQ(42, Answer(0, 0));
  std::string expected;
  for (int b = 32; b < 127; ++b) expected += static_cast<char>(b);
  EXPECT_EQ(expected, Input.InputResult);
}

TEST_F(WatchdogTest, BackspaceAndFortyCharacterLimitWithoutAutoEnter) {
  line.Arrive(1000, "abc\b\bd\r");
  EXPECT_EQ(42, Answer(0, 0));
  EXPECT_EQ("ad", Input.InputResult);
  EXPECT_NE(std::string::npos, line.Sent().find("\b \b"));

  // At 40 characters further keys only ring the caller's bell until a backspace or Enter.
  line.ClearSent();
  line.Arrive(Now() + 1000, std::string(45, 'a') + "\bxy\r");
  EXPECT_EQ(42, Answer(40, 0, 0));
  EXPECT_EQ(std::string(39, 'a') + "x", Input.InputResult);
  const std::string& sent = line.Sent();
  EXPECT_EQ(6, std::count(sent.begin(), sent.end(), '\a'));  // 5 a's and the y
  EXPECT_EQ(40, std::count(sent.begin(), sent.end(), 'a'));  // 40 echoed, then one erased
}

// A backspace steps the output position back whether or not the sysop watches; the
// answer's next character goes where the erased one was.
TEST_F(WatchdogTest, BackspaceMovesTheOutputPositionWithTheLocalDisplayOnOrOff) {
  for (int16_t display : {-1, 0}) {
    SCOPED_TRACE(display);
    Caller.LocalDisplayOn = display;
    Output.CurrentRow = 5;
    Output.CurrentColumn = 10;
    Input.NoNewlineAfterInput = 1;  // the position stays as the answer left it
    line.ClearSent();
    line.Arrive(Now() + 1000, "abc\b\b\r");
    EXPECT_EQ(42, Answer(0, 0));
    EXPECT_EQ("a", Input.InputResult);
    EXPECT_EQ(11, Output.CurrentColumn);
    EXPECT_EQ(5, Output.CurrentRow);
    const std::string& sent = line.Sent();
    EXPECT_EQ(2, std::count(sent.begin(), sent.end(), '\b') / 2);  // "\b \b" twice
  }
}

// Backspacing past the start of a wrapped line takes the line above back into the answer.
TEST_F(WatchdogTest, BackspaceIntoAWrappedLineTakesItBack) {
  Output.CurrentRow = 5;
  Output.CurrentColumn = 1;
  Input.NoNewlineAfterInput = 1;
  // "bcd" reaches column 80 and goes to the next row; four backspaces erase it, take the
  // wrapped line back and erase its blank.
  line.Arrive(1000, std::string(75, 'a') + " bcd\b\b\b\bZ\r");
  EXPECT_EQ(42, Answer(0, 0));
  EXPECT_EQ(std::string(75, 'a') + "Z", Input.InputResult);
  EXPECT_EQ(5, Output.CurrentRow);
  EXPECT_EQ(77, Output.CurrentColumn);
}

}  // namespace

namespace {
TEST_F(WatchdogTest, TerminationSignalEndsEvenALocalRun) {
  ArmCarrierWatch(false);
  Caller.LocalMode = 1;
  Caller.ConnectSpeed = "LOCAL";
  RaiseCarrierLost();  // as the SIGTERM handler does
  EXPECT_EQ(0, Answer(0, 75));
  EXPECT_TRUE(ScreenShows("Carrier lost ..."));
  EXPECT_LT(Now(), 1000);
}
}  // namespace

}  // namespace lintel
