// EndSession's write-back error screen and LogFatalError's screen, seen at the bell.
#include <gtest/gtest.h>

#include <vector>

#include "framework/error_trap.h"
#include "framework/session_end.h"
#include "dropfiles/getsys.h"
#include "platform/failure.h"
#include "platform/local_screen.h"
#include "support/session_fixture.h"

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
      {[] { Pf().screen->Print("Earlier text"); EndSession("N"); }, true, "Error writing System File!!"},
      {[] { Pf().screen->Print("Earlier text"); LogFatalError(53, 10); }, false, "File not found"},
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
