// SPDX-License-Identifier: MIT
// driftdoor with a caller on a pseudo-terminal through "/FD", started as a BBS starts it:
// the bytes the caller receives, the thought file and the drop file written back, hang-ups.
#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <functional>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

constexpr std::string_view kRequest = " \x1b[6n";
constexpr std::string_view kAnsiReply = "\x1b[1;1R";
constexpr std::string_view kClear = "\x1b[1;37;40m\x1b[2J";

std::string Frame(const char* left, const char* right, int width) {
  std::string line = left;
  for (int i = 0; i < width - 2; ++i) line += '\xCD';
  return line + right;
}
std::string Top(int width) { return Frame("\xC9", "\xBB", width); }
std::string Bottom(int width) { return Frame("\xC8", "\xBC", width); }

class DoorPtyTest : public testing::Test {
 protected:
  // A node whose SFDOORS.DAT declares ANSI on line 10, or not.
  void WriteSfdoorsNode(bool ansi) {
    node_.WriteNodeConfig("SFDOORS.DAT");
    node_.Write("SFDOORS.DAT", CrLf(SfdoorsLines(ansi)));
  }
  // The drop file written back: every line as read but line 7, the minutes left now.
  void ExpectSfdoorsWrittenBack(bool ansi, int startMinute) {
    int elapsed = (MinutesNow() - startMinute + 1440) % 1440;
    std::vector<std::string> expected = SfdoorsLines(ansi);
    std::vector<std::string> written = node_.Lines("SFDOORS.DAT");
    ASSERT_EQ(expected.size(), written.size()) << node_.Read("SFDOORS.DAT");
    for (size_t i = 0; i < expected.size(); ++i) {
      if (i == 6) continue;
      EXPECT_EQ(expected[i], written[i]) << "line " << i + 1;
    }
    int timeLeft = std::atoi(written[6].c_str());
    EXPECT_EQ(std::to_string(timeLeft), written[6]);
    EXPECT_LE(45 - elapsed, timeLeft);
    EXPECT_GE(45, timeLeft);
  }
  // Up to the question, with the caller's terminal answering the ANSI request.
  void ReachQuestion(PtyCall& call) {
    Stream& caller = call.Caller();
    ASSERT_TRUE(caller.WaitFor(kRequest)) << caller.Received();
    EXPECT_EQ(0u, caller.Received().find(kRequest)) << "bytes before the request: " << caller.Received();
    caller.Send(kAnsiReply);
    ASSERT_TRUE(caller.WaitFor(Bottom(40) + "\x1b[0m")) << caller.Received();
  }

  void InterruptAtEveryStage(int signal);

  NodeFolder node_;
};

TEST_F(DoorPtyTest, CallerReadsTheThoughtAndLeavesANewOne) {
  WriteSfdoorsNode(true);
  int startMinute = MinutesNow();
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
  Stream& caller = call.Caller();
  ReachQuestion(call);
  const std::string& screen = caller.Received();
  size_t request = kRequest.size();
  EXPECT_EQ(std::string(kClear) + std::string(kClear), screen.substr(request, 2 * kClear.size()));
  for (const std::string& bytes : {
           "\x1b[2;8f\x1b[0;30;47m" + Top(63) + "\x1b[0m",
           std::string("\x1b[3;8f\x1b[0;30;47m\xBA           Driftletter  Version 1.0                        "
                       "  \xBA\x1b[0m"),
           "\x1b[6;8f\x1b[0;30;47m" + Bottom(63) + "\x1b[0m",
           std::string("\x1b[10;24f\x1b[0;36;40mJust A Thought From Old Author!\x1b[0m"),
           std::string("\x1b[13;34f\x1b[1;34;40mold line one\x1b[0m"),
           std::string("\x1b[14;34f\x1b[1;34;40mold line two\x1b[0m"),
           "\x1b[19;20f\x1b[1;37;41m" + Top(40) + "\x1b[0m",
           std::string("\x1b[20;20f\x1b[1;37;41m\xBA Do You Want To leave A Thought [Y/N] \xBA\x1b[0m"),
       }) {
    EXPECT_NE(std::string::npos, screen.find(bytes)) << testing::PrintToString(bytes);
  }

  caller.Send("y");
  ASSERT_TRUE(caller.WaitFor("\xBA Enter Line 1 Of Your Thought Followed By  [ENTER]  \xBA"));
  ASSERT_TRUE(caller.WaitFor("\x1b[6;1f\x1b[1;37;45m|\x1b[0m"));
  caller.Send("Hello, next caller\r");
  ASSERT_TRUE(caller.WaitFor("\x1b[6;2f\x1b[0;31;40mH\x1b[0m"));  // echoed in red after the bar
  ASSERT_TRUE(caller.WaitFor("\xBA Enter Line 2 Of Your Thought Followed By [ENTER]   \xBA"));
  ASSERT_TRUE(caller.WaitFor("\x1b[6;1f\x1b[1;37;45m|\x1b[0m"));
  caller.Send("Line two here\r");
  ASSERT_TRUE(caller.WaitFor("\xBA Your Message Is Being Saved! \xBA"));
  ASSERT_TRUE(caller.WaitFor("\xBA          Thank Your For Using              \xBA"));
  ASSERT_TRUE(caller.WaitFor(Bottom(46) + "\x1b[0m"));
  EXPECT_TRUE(caller.WaitForEnd());
  // The normal end says nothing more than the last clear screen.
  EXPECT_EQ(std::string(kClear), caller.SinceLastMatch());
  // The line is handed back to the BBS in the mode it had (the master shares the slave's).
  termios mode = {};
  ASSERT_EQ(0, tcgetattr(caller.Fd(), &mode));
  EXPECT_NE(0u, mode.c_lflag & ICANON);
  EXPECT_NE(0u, mode.c_lflag & ECHO);
  EXPECT_NE(0u, mode.c_oflag & OPOST);

  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ("Ada Lovelace\r\nHello, next caller\r\nLine two here\r\n", node_.Read("DRIFT.DAT"));
  ExpectSfdoorsWrittenBack(true, startMinute);
  // Files are replaced whole: no temporary file is left beside them, and no error log.
  EXPECT_EQ((std::vector<std::string>{"DRIFT.DAT", "DRIFT10.CFG", "SFDOORS.DAT"}), node_.Names());
}

// No answer to the request and no ANSI in the drop file: the farewell in plain text alone.
TEST_F(DoorPtyTest, PlainCallerGoesStraightToTheFarewell) {
  WriteSfdoorsNode(false);
  int startMinute = MinutesNow();
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
  Stream& caller = call.Caller();
  ASSERT_TRUE(caller.WaitFor(kRequest));
  EXPECT_TRUE(caller.WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ("\f\f\r\n" + std::string(25, ' ') + "Thank you for using HARBORBELL\r\n\r\n" +
                std::string(20, ' ') + "Please wait while Harbor Light reloads. \r\n",
            caller.SinceLastMatch());
  EXPECT_EQ(kOldThought, node_.Read("DRIFT.DAT"));
  ExpectSfdoorsWrittenBack(false, startMinute);
}

// A caller whose terminal answers gets the positioned screen, without colour when the
// drop file asks for none.
TEST_F(DoorPtyTest, AnsweringTerminalWithoutColourGetsThePlainPositionedScreen) {
  WriteSfdoorsNode(false);
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
  ReachQuestion(call);
  EXPECT_NE(std::string::npos,
            call.Caller().Received().find("\x1b[10;24fJust A Thought From Old Author!\x1b[0m"));
  call.Caller().Send("n");
  EXPECT_TRUE(call.Caller().WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ(kOldThought, node_.Read("DRIFT.DAT"));
}

// The caller hangs up in the middle of line 2: the carrier-lost end, drop file written,
// the old thought kept.
TEST_F(DoorPtyTest, HangUpWhileTypingKeepsTheOldThought) {
  WriteSfdoorsNode(true);
  int startMinute = MinutesNow();
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
  Stream& caller = call.Caller();
  ReachQuestion(call);
  caller.Send("y");
  ASSERT_TRUE(caller.WaitFor("Enter Line 1"));
  ASSERT_TRUE(caller.WaitFor("|\x1b[0m"));
  caller.Send("first line\r");
  ASSERT_TRUE(caller.WaitFor("Enter Line 2"));
  ASSERT_TRUE(caller.WaitFor("|\x1b[0m"));
  caller.Send("half a li");
  ASSERT_TRUE(caller.WaitFor("i\x1b[0m"));
  auto hungUp = SteadyClock::now();
  call.HangUp();
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_LT(SteadyClock::now() - hungUp, std::chrono::seconds(5));
  EXPECT_EQ(kOldThought, node_.Read("DRIFT.DAT"));
  ExpectSfdoorsWrittenBack(true, startMinute);
  EXPECT_EQ((std::vector<std::string>{"DRIFT.DAT", "DRIFT10.CFG", "SFDOORS.DAT"}), node_.Names());
}

// The BBS hangs up or stops the door while it waits at the question: the same end.
TEST_F(DoorPtyTest, HangUpSignalsAtTheQuestionEndTheSession) {
  for (int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal == SIGHUP ? "SIGHUP" : "SIGTERM");
    WriteSfdoorsNode(true);
    int startMinute = MinutesNow();
    PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
    ReachQuestion(call);
    auto signalled = SteadyClock::now();
    call.Door().Signal(signal);
    EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
    EXPECT_LT(SteadyClock::now() - signalled, std::chrono::seconds(5));
    EXPECT_TRUE(call.Caller().WaitForEnd());
    EXPECT_EQ(std::string::npos, call.Caller().SinceLastMatch().find("Thank")) << "no farewell on a hang-up";
    EXPECT_EQ(kOldThought, node_.Read("DRIFT.DAT"));
    ExpectSfdoorsWrittenBack(true, startMinute);
  }
}

// SIGINT or SIGQUIT sent to the door ends the session as a hang-up does, at every stage:
// the drop file written back, exit 0, and the caller's terminal as it was before the door.
void DoorPtyTest::InterruptAtEveryStage(int signal) {
  const std::string kNewThought = "Ada Lovelace\r\nfirst line\r\nsecond line\r\n";
  const struct Stage {
    const char* name;
    std::function<testing::AssertionResult(Stream&)> reach;
    bool stored;
  } stages[] = {
      {"the ANSI wait",
       [](Stream& c) {
         return c.WaitFor(kRequest) ? testing::AssertionSuccess() : testing::AssertionFailure();
       },
       false},
      {"the question", [](Stream&) { return testing::AssertionSuccess(); }, false},
      {"line 1",
       [](Stream& c) {
         c.Send("y");
         if (!c.WaitFor("Enter Line 1") || !c.WaitFor("|\x1b[0m"))
           return testing::AssertionFailure() << "no line 1";
         c.Send("hal");
         return c.WaitFor("l\x1b[0m") ? testing::AssertionSuccess()
                                      : testing::AssertionFailure() << "no echo";
       },
       false},
      {"line 2",
       [](Stream& c) {
         c.Send("y");
         if (!c.WaitFor("Enter Line 1") || !c.WaitFor("|\x1b[0m"))
           return testing::AssertionFailure() << "no line 1";
         c.Send("first line\r");
         if (!c.WaitFor("Enter Line 2") || !c.WaitFor("|\x1b[0m"))
           return testing::AssertionFailure() << "no line 2";
         return testing::AssertionSuccess();
       },
       false},
      {"the farewell",
       [](Stream& c) {
         c.Send("y");
         if (!c.WaitFor("Enter Line 1") || !c.WaitFor("|\x1b[0m"))
           return testing::AssertionFailure() << "no line 1";
         c.Send("first line\r");
         if (!c.WaitFor("Enter Line 2") || !c.WaitFor("|\x1b[0m"))
           return testing::AssertionFailure() << "no line 2";
         c.Send("second line\r");
         return c.WaitFor("Thank Your For Using") ? testing::AssertionSuccess()
                                                  : testing::AssertionFailure() << "no farewell";
       },
       true},
  };
  {
    for (const Stage& stage : stages) {
      SCOPED_TRACE(std::string(signal == SIGINT ? "SIGINT at " : "SIGQUIT at ") + stage.name);
      node_.Write("DRIFT.DAT", kOldThought);
      WriteSfdoorsNode(true);
      int startMinute = MinutesNow();
      PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
      if (std::string(stage.name) != "the ANSI wait") ReachQuestion(call);
      ASSERT_TRUE(stage.reach(call.Caller())) << call.Caller().Received();
      call.Door().Signal(signal);
      EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
      EXPECT_TRUE(call.Caller().WaitForEnd());
      EXPECT_EQ(call.SettingsAtStart(), TerminalSettings(call.Caller().Fd()));
      EXPECT_EQ(stage.stored ? kNewThought : std::string(kOldThought), node_.Read("DRIFT.DAT"));
      ExpectSfdoorsWrittenBack(true, startMinute);
      EXPECT_EQ((std::vector<std::string>{"DRIFT.DAT", "DRIFT10.CFG", "SFDOORS.DAT"}), node_.Names());
    }
  }
}

TEST_F(DoorPtyTest, SigintEndsTheSessionAtEveryStage) { InterruptAtEveryStage(SIGINT); }
TEST_F(DoorPtyTest, SigquitEndsTheSessionAtEveryStage) { InterruptAtEveryStage(SIGQUIT); }

// A door that dies of a fault still hands the caller's terminal back as it was, with no
// sysop's terminal to restore beside it; nothing is written back.
TEST_F(DoorPtyTest, FatalSignalRestoresTheCallersTerminalAndStillKills) {
  for (int signal : {SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(signal == SIGSEGV ? "SIGSEGV" : "SIGABRT");
    WriteSfdoorsNode(true);
    std::string dropFile = node_.Read("SFDOORS.DAT");
    PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
    ReachQuestion(call);
    call.Door().Signal(signal);
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer takes SIGSEGV itself: it reports the fault, then aborts.
    int dying = SIGABRT;
#else
    int dying = signal;
#endif
    EXPECT_EQ("signal " + std::to_string(dying), Describe(call.Door().WaitForExit()));
    EXPECT_EQ(call.SettingsAtStart(), TerminalSettings(call.Caller().Fd()));
    EXPECT_EQ(dropFile, node_.Read("SFDOORS.DAT"));
    EXPECT_EQ(kOldThought, node_.Read("DRIFT.DAT"));
  }
}

// Ctrl-C, Ctrl-Z and Ctrl-\\ from the caller are bytes on a raw line, never signals.
TEST_F(DoorPtyTest, CallersControlKeysAreNoSignals) {
  WriteSfdoorsNode(true);
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
  ReachQuestion(call);
  call.Caller().Send("\x03\x1a\x1c");
  call.Caller().Send("n");
  EXPECT_TRUE(call.Caller().WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ(32u, node_.Lines("SFDOORS.DAT").size());
}

// Line 1 ends by itself at 40 characters; line 2 wraps on screen and is stored whole; a
// backspace takes the last character back on both sides.
TEST_F(DoorPtyTest, LongLinesAndBackspaces) {
  WriteSfdoorsNode(true);
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
  Stream& caller = call.Caller();
  ReachQuestion(call);
  caller.Send("y");
  ASSERT_TRUE(caller.WaitFor("Enter Line 1"));
  const std::string line1 = "Forty characters make a full first line!";
  ASSERT_EQ(40u, line1.size());
  caller.Send("Forty characters make a full first linx\b");
  ASSERT_TRUE(caller.WaitFor("\b \b"));  // the caller's screen loses the x
  caller.Send("e!");
  ASSERT_TRUE(caller.WaitFor("Enter Line 2"));  // no Enter needed
  std::string line2;
  for (int word = 0; word < 30; ++word) line2 += "word" + std::to_string(word) + " ";
  line2 += "end";
  caller.Send(line2 + "\r");
  ASSERT_TRUE(caller.WaitFor("Your Message Is Being Saved!"));
  EXPECT_TRUE(caller.WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ("Ada Lovelace\r\n" + line1 + "\r\n" + line2 + "\r\n", node_.Read("DRIFT.DAT"));
  // The wrapped words went on below the prompt row.
  EXPECT_NE(std::string::npos, caller.Received().find("\x1b[7;1f\x1b[0;31;40m")) << caller.Received();
}

// With one minute left the first wait ends the session, with the farewell texts.
TEST_F(DoorPtyTest, TimeRunsOutAtTheQuestion) {
  std::vector<std::string> lines = SfdoorsLines(true);
  lines[6] = "1";
  node_.WriteNodeConfig("SFDOORS.DAT");
  node_.Write("SFDOORS.DAT", CrLf(lines));
  int startMinute = MinutesNow();
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
  Stream& caller = call.Caller();
  ReachQuestion(call);
  ASSERT_TRUE(caller.WaitFor("\x1b[22;23f\x1b[1;31;40mSorry, but your time has expired!\x1b[0m\x07\r\n"))
      << caller.Received();
  ASSERT_TRUE(caller.WaitFor("\x1b[1;33;40mThank you for using \x1b[0m\x1b[1;31;40mHARBORBELL\x1b[0m"))
      << caller.Received();
  ASSERT_TRUE(caller.WaitFor("\x1b[1;36;40mPlease wait while \x1b[0m\x1b[1;35;40mHarbor Light\x1b[0m"));
  EXPECT_TRUE(caller.WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ(kOldThought, node_.Read("DRIFT.DAT"));
  // One minute left, or none when the clock's minute turned during the run.
  std::string left = node_.Lines("SFDOORS.DAT").at(6);
  EXPECT_TRUE(left == "1" || (left == "0" && MinutesNow() != startMinute)) << left;
}

// A caller who hangs up before answering the terminal check: the session ends at once.
TEST_F(DoorPtyTest, HangUpDuringTheTerminalCheck) {
  WriteSfdoorsNode(false);
  int startMinute = MinutesNow();
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
  ASSERT_TRUE(call.Caller().WaitFor(kRequest));
  call.HangUp();
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ(kOldThought, node_.Read("DRIFT.DAT"));
  ExpectSfdoorsWrittenBack(false, startMinute);
}

// No thought file: the run-time failure is logged, the drop file is not written back.
TEST_F(DoorPtyTest, MissingThoughtFileIsLoggedAndEndsTheDoor) {
  WriteSfdoorsNode(true);
  std::filesystem::remove(node_.Path() / "DRIFT.DAT");
  std::string dropFile = node_.Read("SFDOORS.DAT");
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
  ASSERT_TRUE(call.Caller().WaitFor(kRequest));
  call.Caller().Send(kAnsiReply);
  EXPECT_TRUE(call.Caller().WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ(std::string::npos, call.Caller().SinceLastMatch().find("ERROR")) << "the caller sees no error";
  std::vector<std::string> log = node_.Lines("LINTEL.ERR");
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(0u, log[0].find("Lintel: ERROR #  53  in Line 0  ON ")) << log[0];
  EXPECT_EQ(dropFile, node_.Read("SFDOORS.DAT"));
  EXPECT_FALSE(std::filesystem::exists(node_.Path() / "DRIFT.DAT"));
}

}  // namespace

}  // namespace lintel
