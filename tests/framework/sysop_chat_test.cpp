// SPDX-License-Identifier: MIT
// The sysop chat inside a running GetInput: the minutes given back, the watchdogs that
// still run, the interrupted question going on with its own timeout.
#include <gtest/gtest.h>

#include <string>

#include "dropfiles/caller_record.h"
#include "framework/error_trap.h"
#include "framework/input.h"
#include "framework/session_times.h"
#include "framework/startup.h"
#include "framework/state.h"
#include "platform/failure.h"
#include "screen/display.h"
#include "support/session_fixture.h"
#include "terminal/pc_keys.h"

namespace lintel {

namespace {

const std::string kF10 = ExtendedKey(kScanF10);
const std::string kEsc = "\x1b";
constexpr int64_t kSecond = 1000, kMinute = 60 * kSecond;

// A remote caller with 60 minutes, in the door since the clock's start.
class ChatTest : public SessionTest {
 protected:
  ChatTest() { StartAt(10, 31); }
  void StartAt(int hour, int minute) {
    SetTime(hour, minute, 0);
    Caller.DropFileKind = DropFileKind::kChainTxt;  // nothing to write back at the end
    Caller.LocalMode = 0;
    Caller.ConnectSpeed = "2400";
    Caller.AnsiOn = -1;
    Caller.ColourOn = -1;
    Caller.LocalDisplayOn = -1;
    Caller.TimeLeftAtStart = 60;
    Caller.BbsName = "Harbor BBS";
    Session.DoorName = "HARBORBELL";
    Caller.DoorStartMinutes = static_cast<int16_t>(hour * 60 + minute);
    Caller.LogonMinutes = Caller.DoorStartMinutes;
    UpdateSessionTimes();
    uint16_t word = 0;
    if (!line.IsOpen()) line.Open(1, word, 0, 0, 0, 3, false);
    ArmCarrierWatch(true);
  }
  // "Question? " at row 5, then GetInput under the error trap; 42 when it came back.
  int Ask(int16_t maxLength = 0, int32_t timeoutSeconds = 0) {
    static int16_t length;
    static int32_t timeout;
    length = maxLength;
    timeout = timeoutSeconds;
    return RunWithErrorTrap([] {
      DisplayText("Question? ", {.fg = 14, .row = 5, .column = 1});
      GetInput({.maxLength = length,
                .timeoutSeconds = timeout,
                .echoFg = 4,
                .autoEnter = 1,
                .promptFg = 15,
                .echo = 1});
      throw ProgramExit{42};
    });
  }
  size_t Count(const std::string& text) const {
    size_t count = 0;
    for (size_t at = line.Sent().find(text); at != std::string::npos; at = line.Sent().find(text, at + 1))
      ++count;
    return count;
  }
};

TEST_F(ChatTest, SevenMinuteChatIsGivenBackAndTheQuestionGoesOn) {
  screenWatch.Watch("hello there");
  screenWatch.Watch("Sysop CHAT active at 10:31");
  line.Arrive(1 * kSecond, "ab");
  keyboard.Press(2 * kSecond, kF10);
  line.Arrive(5 * kSecond, "hello ");
  keyboard.Type(6 * kSecond, "there\r");  // both sides type into the same line
  keyboard.Press(100 * kSecond, kF10);    // ignored during the chat
  line.Arrive(250 * kSecond, "x");
  keyboard.Press(7 * kMinute + 10 * kSecond, kEsc);  // 10:38:10
  line.Arrive(7 * kMinute + 12 * kSecond, "\r");     // the pause after the chat
  line.Arrive(7 * kMinute + 14 * kSecond, "cd\r");

  EXPECT_EQ(42, Ask());
  EXPECT_EQ("abcd", Input.InputResult);
  EXPECT_EQ(0, Console.ChatActive);
  EXPECT_EQ(-7, Caller.SysopTimeAdjust);
  EXPECT_EQ(60, Caller.TimeLeftMinutes);  // seven minutes in the door, none of them charged
  EXPECT_TRUE(screenWatch.Saw("Sysop CHAT active at 10:31"));
  EXPECT_TRUE(screenWatch.Saw("hello there"));

  EXPECT_EQ(1u, Count("Sysop CHAT active at 10:31"));
  size_t ended = line.Sent().find("Sysop CHAT ended at 10:38");
  ASSERT_NE(std::string::npos, ended);
  EXPECT_NE(std::string::npos, line.Sent().find("\x1b[3;7f\x1b[1;32;40mt"));  // the sysop's typing
  EXPECT_NE(std::string::npos, line.Sent().find("uestion? ", ended));         // repainted for the caller
  EXPECT_TRUE(ScreenShows("Question? abcd"));
}

TEST_F(ChatTest, ChatPastMidnightIsGivenBackToo) {
  StartAt(23, 58);
  keyboard.Press(1 * kSecond, kF10);
  line.Arrive(200 * kSecond, "x");
  keyboard.Press(7 * kMinute + 5 * kSecond, kEsc);  // 00:05:05
  line.Arrive(7 * kMinute + 6 * kSecond, "\r");
  line.Arrive(7 * kMinute + 7 * kSecond, "ok\r");

  EXPECT_EQ(42, Ask());
  EXPECT_EQ("ok", Input.InputResult);
  EXPECT_NE(std::string::npos, line.Sent().find("Sysop CHAT ended at 00:05"));
  EXPECT_EQ(-7, Caller.SysopTimeAdjust);
  EXPECT_EQ(60, Caller.TimeLeftMinutes);
}

TEST_F(ChatTest, TheWatchdogsEndTheSessionFromInsideTheChat) {
  struct Case {
    const char* name;
    int16_t timeLeft;
    int callerKeyEverySeconds;  // 0: silence
    const char* text;
    int64_t notBefore, notAfter;
  };
  // Silence first: the other case's scripted keys would reach a later case.
  const Case cases[] = {
      {"five minutes of silence", 60, 0, "Keyboard timeout after 5.0 minutes . . .", 301 * kSecond,
       310 * kSecond},
      {"time runs out", 3, 20, "Sorry, but your time has expired!", 2 * kMinute, 3 * kMinute + kSecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t start = Now();
    line.ClearSent();
    ResetAllState();
    StartAt(10, 31);
    Caller.TimeLeftAtStart = c.timeLeft;
    UpdateSessionTimes();
    keyboard.Press(start + kSecond, kF10);
    if (c.callerKeyEverySeconds > 0)
      for (int second = 5; second < 400; second += c.callerKeyEverySeconds)
        line.Arrive(start + second * kSecond, "x");

    EXPECT_EQ(0, Ask());
    EXPECT_EQ(1, Console.ChatActive);  // ended inside the chat
    EXPECT_NE(std::string::npos, line.Sent().find(c.text));
    EXPECT_NE(std::string::npos, line.Sent().find("Thank you for using"));
    EXPECT_EQ(std::string::npos, line.Sent().find("Sysop CHAT ended"));
    EXPECT_GE(Now() - start, c.notBefore);
    EXPECT_LE(Now() - start, c.notAfter);
  }
}

TEST_F(ChatTest, AChatLongerThanTheQuestionsTimeoutEndsItRightAfter) {
  keyboard.Press(5 * kSecond, kF10);
  keyboard.Press(100 * kSecond, kEsc);
  line.Arrive(101 * kSecond, "\r");
  line.Arrive(110 * kSecond, "y");

  EXPECT_EQ(42, Ask(1, 75));
  EXPECT_EQ("-1", Input.InputResult);
  EXPECT_LT(Now(), 102 * kSecond);
}

TEST_F(ChatTest, TheCallerCannotEndTheChat) {
  line.Arrive(1 * kSecond, "q");
  keyboard.Press(2 * kSecond, kF10);
  line.Arrive(3 * kSecond, kEsc);
  line.Arrive(4 * kSecond, "x");
  keyboard.Press(90 * kSecond, kEsc);
  line.Arrive(91 * kSecond, "\r");
  line.Arrive(92 * kSecond, "z\r");

  EXPECT_EQ(42, Ask());
  EXPECT_EQ("qz", Input.InputResult);
  const std::string& sent = line.Sent();
  size_t echoed = sent.find("\x1b[3;1f\x1b[1;32;40mx");  // the chat's own echo colour
  size_t ended = sent.find("Sysop CHAT ended at 10:32");
  ASSERT_NE(std::string::npos, echoed);
  ASSERT_NE(std::string::npos, ended);
  EXPECT_LT(echoed, ended);
  EXPECT_EQ(-1, Caller.SysopTimeAdjust);
}

TEST_F(ChatTest, AChatIsShownLocallyEvenWithTheDisplayOff) {
  Caller.LocalDisplayOn = 0;
  screenWatch.Watch("Sysop CHAT active at 10:31");
  screenWatch.Watch("hi there");
  keyboard.Press(1 * kSecond, kF10);
  keyboard.Type(2 * kSecond, "hi there");
  keyboard.Press(3 * kSecond, kEsc);
  line.Arrive(4 * kSecond, "\r");
  line.Arrive(5 * kSecond, "ok\r");

  EXPECT_EQ(42, Ask());
  EXPECT_TRUE(screenWatch.Saw("Sysop CHAT active at 10:31"));
  EXPECT_TRUE(screenWatch.Saw("hi there"));
  EXPECT_EQ(0, Caller.LocalDisplayOn);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(std::string(80, ' '), screen.Cells().RowText(row));
  EXPECT_NE(std::string::npos, line.Sent().find("\x1b[3;1f\x1b[1;32;40mh"));  // the caller saw the sysop type
}

// F9 left the local window at rows 1-25 and, as the door runs, no status line puts it
// back: the chat still scrolls rows 1-23 locally as the caller's screen does, instead
// of writing each new line over the last one on row 23.
TEST_F(ChatTest, AChatWithTheDisplayOffScrollsTheTextAreaLocally) {
  Console.StatusLineOff = -1;
  const std::string kF9 = ExtendedKey(kScanF9);
  const std::string lastTwo = "line24" + std::string(74, ' ') + "\nline25";
  screenWatch.Watch(lastTwo);
  keyboard.Press(1 * kSecond, kF9);
  keyboard.Press(2 * kSecond, kF10);
  for (int i = 1; i <= 25; ++i)
    keyboard.Type((2 + i) * kSecond, "line" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r");
  keyboard.Press(40 * kSecond, kEsc);
  line.Arrive(41 * kSecond, "\r");
  line.Arrive(42 * kSecond, "ok\r");

  EXPECT_EQ(42, Ask());
  EXPECT_TRUE(screenWatch.Saw(lastTwo));
  EXPECT_EQ(0, Caller.LocalDisplayOn);
  EXPECT_EQ(25, screen.WindowBottom());  // the display is off again, as F9 left it
}

}  // namespace

}  // namespace lintel
