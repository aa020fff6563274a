// DoorStartup's command-line rules and its DOS check, as whole runs on the fake platform.
#include <gtest/gtest.h>

#include "framework/state.h"
#include "support/session_fixture.h"

namespace {

class StartupTest : public SessionTest {
 protected:
  StartupTest() { files.Put("DRIFT.DAT", CrLfLines({"Jane Doe", "one", "two"})); }
};

TEST_F(StartupTest, OldDosEndsTheSessionAndOnlyALocalRunSkipsTheWriteBack) {
  struct Case {
    const char* commandLine;
    bool local;
  } cases[] = {{"LOCAL", true}, {"drift10.cfg local", true}, {"DRIFT10.CFG", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    system.dosMajor = 2;
    ScreenWatcher watch;
    screen.Attach(&watch);
    watch.Watch("This program requires the use of DOS 3.x and above!!");
    EXPECT_EQ(0, RunDoor(c.commandLine));
    EXPECT_TRUE(watch.Saw("This program requires the use of DOS 3.x and above!!"));
    EXPECT_EQ(c.local, ScreenShows("Returning you to DOS"));
    EXPECT_EQ(!c.local, ScreenShows("Error writing System File!!"));
    EXPECT_EQ("", ErrorLog());
    EXPECT_EQ(CrLfLines({"Jane Doe", "one", "two"}), files.Get("DRIFT.DAT"));
    screen.Attach(&screenWatch);
  }
}

}  // namespace
