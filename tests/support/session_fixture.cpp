// SPDX-License-Identifier: MIT
#include "support/session_fixture.h"

#include "door/thought_main.h"
#include "framework/error_trap.h"
#include "framework/state.h"
#include "platform/steps.h"
#include "screen/display.h"

namespace lintel {

// Sets up the fakes for a door session, runs the door to its exit code and answers what the local
// screen showed. A run resets the program-wide state before it stores the parsed command line, so
// nothing carries over from an earlier run in the same test. ScreenShows looks at the cells as
// they stand now, while the attached watcher remembers texts from frames since replaced.
SessionTest::SessionTest() : clock({1993, 12, 21, 10, 31, 0, 0}) {
  ResetAllState();
  InstallFakePlatform(clock, files, line, screen, keyboard, system, waiter);
  screen.Attach(&screenWatch);
}

SessionTest::~SessionTest() {
  SetBetweenStepsHook(nullptr);
  SetAfterClearHook(nullptr);
  ResetAllState();
  InstallPlatform(Platform{});
}

int SessionTest::RunDoor(const std::string& commandLine) {
  ResetAllState();
  Pf().commandLine = ParseCommandLine(commandLine);
  return RunWithErrorTrap([] { ThoughtMain(); });
}

int SessionTest::RunDoorWithOptions(const std::vector<std::string>& arguments) {
  ResetAllState();
  Pf().commandLine = ParseLongForm(arguments);
  EXPECT_EQ("", Pf().commandLine.usageError);
  return RunWithErrorTrap([] { ThoughtMain(); });
}

void SessionTest::SetTime(int hour, int minute, int second, int day) {
  clock.Set({1993, 12, day, hour, minute, second, 0});
}

bool SessionTest::ScreenShows(const std::string& text) const {
  return screen.Cells().Dump().find(text) != std::string::npos;
}

bool ScreenWatcher::Saw(const std::string& text) const {
  for (const auto& [watched, seen] : watched_)
    if (watched == text) return seen;
  return false;
}

void ScreenWatcher::Present(const ScreenCells& screen) {
  // A text once seen stays seen, so the dump is built only while some watched text is still
  // missing.
  bool any = false;
  for (auto& [watched, seen] : watched_) any = any || !seen;
  if (!any) return;
  std::string dump = screen.Dump();
  for (auto& [watched, seen] : watched_)
    if (!seen && dump.find(watched) != std::string::npos) seen = true;
}

}  // namespace lintel
