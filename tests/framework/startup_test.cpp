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

TEST_F(StartupTest, InterruptSwitchesTakeOnlyALeadingDigit) {
  struct Case {
    const char* commandLine;
    const char* irqVariable;  // nullptr: unset
    int16_t irq;
    int16_t fossil;
  } cases[] = {
      {"LOCAL /5", nullptr, 5, 0},          {"local /fd /5", nullptr, 0, -1},
      {"LOCAL /5 /FD", nullptr, 5, -1},     {"LOCAL *7", nullptr, 7, 0},
      {"LOCAL *7 /3", nullptr, 3, 0},       {"LOCAL /12", nullptr, 12, 0},
      {"LOCAL /123", nullptr, 12, 0},       {"LOCAL /-5", nullptr, 0, 0},
      {"LOCAL / 5", nullptr, 0, 0},         {"LOCAL /+5", nullptr, 0, 0},
      {"LOCAL /.9", nullptr, 0, 0},         {"LOCAL /%IRQ%", "7", 7, 0},
      {"LOCAL *%irq%", "11x", 11, 0},       {"LOCAL /%IRQ%", " 9", 0, 0},
      {"LOCAL /%IRQ%", "-3", 0, 0},         {"LOCAL /%IRQ%", nullptr, 0, 0},
      {"LOCAL %IRQ%", "7", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.commandLine) + " IRQ=" + (c.irqVariable ? c.irqVariable : "(unset)"));
    system.environment.erase("IRQ");
    if (c.irqVariable != nullptr) system.environment["IRQ"] = c.irqVariable;
    EXPECT_EQ(0, RunDoor(c.commandLine));
    EXPECT_EQ(c.irq, Session.IrqNumber);
    EXPECT_EQ(c.fossil, Session.UseFossil);
  }
}

}  // namespace
