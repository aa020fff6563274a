// EndSession's write-back error screen and LogFatalError's screen, seen at the bell.
#include <gtest/gtest.h>

#include <vector>

#include "framework/error_trap.h"
#include "framework/session_end.h"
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

}  // namespace
