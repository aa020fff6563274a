// SPDX-License-Identifier: MIT
// What a remote caller's keys make of an answer: DEL as backspace at every input, and the
// bound of an answer without a maximum.
#include "framework/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dropfiles/caller_record.h"
#include "framework/error_trap.h"
#include "framework/session_times.h"
#include "framework/startup.h"
#include "framework/state.h"
#include "platform/failure.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

struct Call {
  int16_t maxLength;
  int32_t timeoutSeconds;
  int16_t echoFg;
  const char* prompt;
  int16_t promptRow, promptColumn, echo;
};
// The inputs as the door and the chat ask them.
constexpr Call kQuestion = {1, 75, 6, "", 0, 0, 0};
constexpr Call kLine1 = {40, 75, 4, "|", 6, 1, 1};
constexpr Call kLine2 = {0, 75, 4, "|", 6, 1, 1};
constexpr Call kChatLine = {0, 0, 10, "", 0, 0, 1};

class InputTest : public SessionTest {
 protected:
  InputTest() {
    Caller.LocalMode = 0;
    Caller.ConnectSpeed = "2400";
    Caller.AnsiOn = -1;
    Caller.ColourOn = -1;
    Caller.LocalDisplayOn = -1;
    Caller.TimeLeftAtStart = 60;
    Caller.DropFileKind = DropFileKind::kChainTxt;  // nothing to write back
    Caller.DoorStartMinutes = Caller.LogonMinutes = 10 * 60 + 31;
    UpdateSessionTimes();
    uint16_t word = 0;
    line.Open(1, word, 0, 0, 0, 3, false);
    ArmCarrierWatch(true);
  }
  // The call under the error trap, as a whole program run; 42 when the answer came back.
  int Ask(const Call& call) {
    static Call asked;
    asked = call;
    return RunWithErrorTrap([] {
      GetInput({.maxLength = asked.maxLength,
                .timeoutSeconds = asked.timeoutSeconds,
                .echoFg = asked.echoFg,
                .autoEnter = 1,
                .prompt = asked.prompt,
                .promptFg = 15,
                .promptBg = 5,
                .promptRow = asked.promptRow,
                .promptColumn = asked.promptColumn,
                .echo = asked.echo});
      throw ProgramExit{42};
    });
  }
  size_t BellsSent() const { return std::count(line.Sent().begin(), line.Sent().end(), '\a'); }
};

TEST_F(InputTest, DelFromTheCallerIsBackspace) {
  struct Case {
    const char* name;
    Call call;
    const char* typed;
    const char* answer;
  } cases[] = {
      {"question", kQuestion, "\x7fn", "n"},  // DEL is no answer: "n" declines
      {"line 1", kLine1,
       "abcd\x7f"
       "e\r",
       "abce"},
      {"line 2", kLine2,
       "abcd\x7f\x7f\x7f\x7f\x7f"
       "xy\x7f"
       "e\r",
       "xe"},
      {"chat line", kChatLine, "hellp\x7fo\r", "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line.ClearSent();
    line.Arrive(Now() + 1000, c.typed);
    EXPECT_EQ(42, Ask(c.call));
    EXPECT_EQ(c.answer, Input.InputResult);
    EXPECT_EQ(std::string::npos, line.Sent().find('\x7f'));
    if (c.call.echo == 1) {
      EXPECT_NE(std::string::npos, line.Sent().find("\b \b"));
    }
  }
}

TEST_F(InputTest, DelDoesNotContinueAtPressEnter) {
  line.Arrive(1000, "\x7f");
  line.Arrive(5000, "\r");
  EXPECT_EQ(42, RunWithErrorTrap([] {
              PressEnter();
              throw ProgramExit{42};
            }));
  EXPECT_GE(Now(), 5000);
}

// Line 2 has no maximum: a paste of 64 KiB fills 20 wrapped lines and the last one, the
// rest rings the bell, and what fitted is kept exactly as typed.
TEST_F(InputTest, PasteAtLineTwoStopsAtTheBoundWithTheBell) {
  std::string words, solid(64 * 1024, 'x');
  for (int i = 0; words.size() < 64 * 1024; ++i) words += "word" + std::to_string(i % 1000) + " ";
  words.resize(64 * 1024);
  struct Case {
    const char* name;
    const std::string& paste;
    size_t least;  // the least that must fit
  } cases[] = {
      {"words", words, 20 * 70},              // 20 wrapped lines and most of the 21st
      {"no blank", solid, kMaxAnswerLength},  // runs on at column 80 up to the bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line.ClearSent();
    line.Arrive(Now() + 1000, c.paste + "\r");
    EXPECT_EQ(42, Ask(kLine2));
    const std::string& stored = Input.InputResult;
    EXPECT_LE(stored.size(), kMaxAnswerLength);
    EXPECT_GE(stored.size(), c.least);
    EXPECT_EQ(c.paste.substr(0, stored.size()), stored);
    EXPECT_EQ(c.paste.size() - stored.size(), BellsSent());
  }
}

// Backspace after the bound frees room again; the answer goes on from there.
TEST_F(InputTest, BoundIsRoomAfterBackspace) {
  std::string solid(kMaxAnswerLength + 5, 'x');
  line.Arrive(1000, solid + "\b\by\r");
  EXPECT_EQ(42, Ask(kLine2));
  EXPECT_EQ(std::string(kMaxAnswerLength - 2, 'x') + "y", Input.InputResult);
  EXPECT_EQ(5u, BellsSent());
}

}  // namespace

}  // namespace lintel
