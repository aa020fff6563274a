// SPDX-License-Identifier: MIT
// EndSession's write-back error screen and LogFatalError's screen, seen at the bell.
#include "framework/session_end.h"

#include <gtest/gtest.h>

#include <vector>

#include "dropfiles/caller_record.h"
#include "dropfiles/check_drop_file.h"
#include "framework/error_trap.h"
#include "framework/startup.h"
#include "framework/state.h"
#include "platform/failure.h"
#include "platform/steps.h"
#include "support/session_fixture.h"
#include "terminal/local_screen.h"

namespace lintel {

namespace {

// Remembers what the local screen showed when each bell sounded.
class BellWitness : public FakeSystem {
 public:
  explicit BellWitness(const LocalScreen& screen) : screen_(screen) {}
  void Bell() override {
    FakeSystem::Bell();
    screens.push_back(screen_.Cells().Dump());
  }
  std::vector<std::string> screens;

 private:
  const LocalScreen& screen_;
};

class SessionEndTest : public SessionTest {
 protected:
  SessionEndTest() { InstallFakePlatform(clock, files, line, screen, keyboard, witness, waiter); }
  BellWitness witness{screen};
};

TEST_F(SessionEndTest, BellComesBeforeTheClearOnlyForTheWriteBackError) {
  struct Case {
    void (*run)();
    bool earlierTextStillShown;
    const char* message;
  } cases[] = {
      {[] {
         Pf().screen->Print("Earlier text");
         EndSession("N");
       },
       true, "Error writing System File!!"},
      {[] {
         Pf().screen->Print("Earlier text");
         LogFatalError(53, 10);
       },
       false, "File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    witness.screens.clear();
    EXPECT_EQ(0, RunWithErrorTrap(c.run));
    ASSERT_EQ(1u, witness.screens.size());
    EXPECT_EQ(c.earlierTextStillShown, witness.screens[0].find("Earlier text") != std::string::npos);
    EXPECT_EQ(std::string::npos, witness.screens[0].find("#"));
    EXPECT_TRUE(ScreenShows(c.message));
    EXPECT_FALSE(ScreenShows("Earlier text"));
  }
}

// The end path with the carrier gone: a failure that reaches the trap with the
// notification up is logged and writes nothing back, and a second end started by the
// carrier loss in the farewell writes back once; a failed write in either is logged,
// and the door still leaves with 0.
TEST_F(SessionTest, EndPathHoldsWhenTheCarrierGoes) {
  const std::string kDoorSys = CrLfLines({"COM1:", "2400", "8", "1"});
  struct Case {
    const char* name;
    void (*run)();
    bool writesFail;
    const char* logged;  // the error line's start, or "" for none
    bool writtenBack;
  } cases[] = {
      {"failure with the notification up",
       [] {
         LocationMarker marker(77);
         RaiseCarrierLost();
         throw RuntimeFailure(kErrorFileNotFound, "open", "X", "gone");
       },
       false, "Lintel: ERROR #  53  in Line 77 ", false},
      {"and the write-back would fail",
       [] {
         LocationMarker marker(77);
         RaiseCarrierLost();
         throw RuntimeFailure(kErrorFileNotFound, "open", "X", "gone");
       },
       true, "Lintel: ERROR #  53  in Line 77 ", false},
      {"carrier lost in the farewell", [] { EndSession("Y"); }, false, "", true},
      {"and its write-back fails", [] { EndSession("Y"); }, true, "Lintel: ERROR #  61  in Line 9919 ",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAllState();
    files = FakeFiles();
    files.Put("DOOR.SYS", kDoorSys);
    if (c.writesFail) files.FailWrites("DOOR.SYS", kErrorDiskFull);
    Caller.DropFileKind = DropFileKind::kDoorSys;
    Caller.DropFilePath = "DOOR.SYS";
    Caller.LocalMode = 0;
    Caller.AnsiOn = -1;
    Caller.BbsName = "Harbor BBS";
    uint16_t word = 0;
    line.Open(1, word, 0, 0, 0, 3, false);
    line.DropCarrierAt(0);
    ArmCarrierWatch(true);

    EXPECT_EQ(0, RunWithErrorTrap(c.run));
    EXPECT_EQ(c.logged, ErrorLog().substr(0, std::string(c.logged).size()));
    EXPECT_EQ(c.writtenBack, files.Get("DOOR.SYS") != kDoorSys);
  }
}

// The two pauses a sysop's key cuts short last 2 and 4 seconds as WaitSeconds counts
// them, from any point of a clock second; the caller's typing does not cut them short.
TEST_F(SessionEndTest, KeyPausesLastCountedSecondsOrEndAtAKey) {
  struct Case {
    const char* name;
    void (*run)();
    int64_t lastsMs;
  } cases[] = {
      {"fatal error", [] { LogFatalError(53, 10); }, 1978},
      {"missing drop file",
       [] {
         EXPECT_THROW(CheckDropFileExists("C:\\BBS\\DOOR.SYS", 30), RuntimeFailure);  // then the trap's pause
         throw ProgramExit{0};
       },
       3956},
  };
  uint16_t word = 0;
  line.Open(1, word, 0, 0, 0, 3, false);
  for (const Case& c : cases) {
    for (int64_t keyAfterMs : {int64_t{-1}, int64_t{700}}) {
      SCOPED_TRACE(std::string(c.name) + (keyAfterMs < 0 ? ", no key" : ", a key"));
      clock.Advance(250 + 1000 - clock.Now().millisecond);  // a quarter into a second
      int64_t start = Now();
      line.Arrive(start + 100, "typed");
      if (keyAfterMs >= 0) keyboard.Press(start + keyAfterMs, "x");
      waiter.waits = 0;
      EXPECT_EQ(0, RunWithErrorTrap(c.run));
      EXPECT_EQ(keyAfterMs < 0 ? c.lastsMs : keyAfterMs, Now() - start);
      EXPECT_LT(waiter.waits, 10);
      keyboard.TakeKey();
      line.Purge();
    }
  }
}

}  // namespace

}  // namespace lintel
