// SPDX-License-Identifier: MIT
// The watch point in whole sessions on the fake platform: viewer keys are sysop keys,
// viewers are told where the door is, and what only the local screen showed reaches the
// system log with the files and the cause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_watch.h"
#include "platform/merged_keyboard.h"
#include "support/drop_file_lines.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

// An extended key is a zero byte and then the scan code (H is 0x48, M is 0x4D, D is 0x44). The
// length 2 must be given, since a plain C string would end at the zero byte.
const std::string kUp("\0H", 2), kRight("\0M", 2), kF10("\0D", 2);

std::vector<std::string> DoorSysLines() { return JoeCallerDoorSys(); }

// Only text closed by CR LF counts as a line, so a tail without one is dropped: "a\r\nb" gives
// just "a".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
    lines.push_back(text.substr(from, end - from));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class WatchSessionTest : public SessionTest {
 protected:
  // The door reads its setup and caller from these files. The keyboard is replaced by the merged
  // one, so that keys pressed on the watch reach the door along with the local ones.
  WatchSessionTest() {
    files.Put("DRIFT.DAT", CrLfLines({"Jane Doe", "Old line one", "Old line two"}));
    files.Put("C:\\BBS\\DOOR.SYS", Joined(DoorSysLines()));
    files.Put("DRIFT10.CFG", CrLfLines({"C:\\BBS\\DOOR.SYS", "Harbor BBS", "Sam", "Sysop"}));
    Pf().keyboard = &merged;
    Pf().watch = &watch;
    screen.Attach(&watch);
    // The form of an ANSI terminal's cursor position report (row 1, column 1), sent as the
    // caller's terminal would.
    line.Arrive(100, "\x1b[1;1R");
  }
  // States that follow each other with the same stage are folded into one, but a stage the door
  // comes back to is listed again.
  std::vector<std::string> Stages() const {
    std::vector<std::string> stages;
    for (const WatchState& state : watch.states)
      if (stages.empty() || stages.back() != state.stage) stages.push_back(state.stage);
    return stages;
  }
  // The text must lie within a single log entry; one split over two entries is not found.
  bool Logged(const std::string& text) const {
    for (const std::string& entry : system.systemLog)
      if (entry.find(text) != std::string::npos) return true;
    return false;
  }
  std::string Log() const {
    std::string all;
    for (const std::string& entry : system.systemLog) all += entry + "\n";
    return all;
  }

  // Must stay above merged, which is built from it and has to be destroyed before it.
  FakeWatch watch{clock};
  MergedKeyboard merged{keyboard, watch};
};

TEST_F(WatchSessionTest, ViewerKeysActAsSysopKeysAndTheCallersNeverDo) {
  // The same session twice: the second time a viewer presses Up Up Right at the question.
  std::vector<std::string> written[2];
  for (int withViewer = 0; withViewer < 2; ++withViewer) {
    SCOPED_TRACE(withViewer);
    // The door writes this file during a run, so the second pass needs a fresh copy to start from
    // the same level and minutes.
    files.Put("C:\\BBS\\DOOR.SYS", Joined(DoorSysLines()));
    SetTime(10, 31, 0);
    // The first pass moves the clock on, so keys are timed from here and not from zero.
    int64_t start = Now();
    line.Arrive(start + 100, "\x1b[1;1R");
    // These are the same codes as Up, Up, Right but arrive on the line, so they must change
    // nothing. The length 6 keeps the zero bytes.
    line.Arrive(start + 3000, std::string("\0H\0H\0M", 6));  // the caller's bytes for the same keys
    if (withViewer == 1)
      for (int64_t at : {4000, 4100, 4200}) watch.Press(start + at, at == 4200 ? kRight : kUp);
    line.Arrive(start + 9000, "n");
    EXPECT_EQ(0, RunDoor("DRIFT10.CFG /FD"));
    EXPECT_EQ(3, watch.startNode);
    written[withViewer] = SplitLines(files.Get("C:\\BBS\\DOOR.SYS"));
    ASSERT_GE(written[withViewer].size(), 19u);
  }
  EXPECT_EQ("110", written[0][15 - 1]);
  EXPECT_EQ("111", written[1][15 - 1]);
  // Each Up gives five minutes, so two give ten. Comparing the two runs leaves out whatever time
  // the session itself used.
  EXPECT_EQ(std::stoi(written[0][19 - 1]) + 10, std::stoi(written[1][19 - 1]));
  ASSERT_FALSE(watch.states.empty());
  EXPECT_EQ("Joe Caller", watch.states.back().caller);
  EXPECT_EQ(111, watch.states.back().level);
  EXPECT_EQ(std::stoi(written[1][19 - 1]), watch.states.back().minutesLeft);
  EXPECT_EQ(screen.Cells(), watch.lastScreen);
}

TEST_F(WatchSessionTest, ViewersAreToldWhereTheDoorIs) {
  watch.Press(3000, kF10);
  watch.Press(6000, "\x1b");  // the chat ends
  line.Arrive(8000, "\r");    // Press ENTER after the chat
  line.Arrive(10000, "y");
  line.Arrive(12000, "first\r");
  line.Arrive(14000, "second\r");
  EXPECT_EQ(0, RunDoor("DRIFT10.CFG /FD"));
  // The chat interrupts the question, which therefore shows up on both sides of it.
  EXPECT_EQ(
      (std::vector<std::string>{"start", "question", "chat", "question", "line 1", "line 2", "farewell"}),
      Stages());
  // The caller's name and two lines have replaced all three lines the file began with.
  EXPECT_EQ(CrLfLines({"Joe Caller", "first", "second"}), files.Get("DRIFT.DAT"));
}

// One of the status rows a viewer was sent (24 or 25), as its characters.
std::string StatusRow(const WatchState& state, int row) {
  std::string text;
  for (int column = 0; column < kScreenColumns && !state.statusRows.empty(); ++column)
    text += state.statusRows[2 * ((row - 24) * kScreenColumns + column)];
  return text;
}

TEST_F(WatchSessionTest, ViewersSeeTheStatusRowsAfterEachToggleAtOnceAndTheDoorsScreensStayTheSame) {
  const std::string kHome("\0G", 2), kF3("\0=", 2), kF4("\0>", 2), kF7("\0A", 2);
  const std::string kHelp =
      "  F3=Print[%]  F4=Page[%]  F5=Shell  F7=Alarm[%]  F8=Dump  F9=Display  F10=Chat ";
  auto help = [&](const char* flags) {
    std::string row = kHelp;
    for (const char* flag = flags; *flag != '\0'; ++flag) row[row.find('%')] = *flag;
    return row;
  };
  // DOOR.SYS has the printer off, the page bell and the caller alarm on.
  struct Step {
    int64_t at;
    std::string key, row25;
  } steps[] = {
      {3000, kHome, help("NYY")}, {4000, kF3, help("YYY")}, {5000, kF4, help("YNY")},
      {6000, kF7, help("YNN")},   {7000, kHome, ""},
  };
  // The same session twice: the second time a viewer presses the keys at the question.
  std::string sent[2];
  ScreenCells shown[2];
  int frames[2];
  for (int withViewer = 0; withViewer < 2; ++withViewer) {
    SCOPED_TRACE(withViewer);
    files.Put("C:\\BBS\\DOOR.SYS", Joined(DoorSysLines()));
    line.ClearSent();
    watch.states.clear();
    watch.stateTimesMs.clear();
    SetTime(10, 31, 0);
    int64_t start = Now();
    line.Arrive(start + 100, "\x1b[1;1R");
    if (withViewer == 1)
      for (const Step& step : steps) watch.Press(start + step.at, step.key);
    line.Arrive(start + 9000, "n");
    int framesBefore = watch.frames;
    EXPECT_EQ(0, RunDoor("DRIFT10.CFG /FD"));
    sent[withViewer] = line.Sent();
    shown[withViewer] = screen.Cells();
    frames[withViewer] = watch.frames - framesBefore;
    if (withViewer == 0) continue;

    for (const Step& step : steps) {
      SCOPED_TRACE(step.at);
      // Told when the key is handled, not at the door's next wake-up.
      size_t at = 0;
      while (at < watch.states.size() && watch.stateTimesMs[at] < start + step.at) ++at;
      ASSERT_LT(at, watch.states.size());
      EXPECT_EQ(start + step.at, watch.stateTimesMs[at]);
      const WatchState& state = watch.states[at];
      if (!step.row25.empty()) {
        EXPECT_EQ(step.row25, StatusRow(state, 25));
        EXPECT_EQ("3  \x18 = Add Time     \x19 = Subtract Time", StatusRow(state, 24).substr(0, 37));
        EXPECT_EQ(0x4E, static_cast<uint8_t>(state.statusRows[1])) << "the node in yellow on red";
      } else {
        EXPECT_EQ("3 (19200E) Joe Caller", StatusRow(state, 24).substr(0, 21));
        EXPECT_NE(std::string::npos, StatusRow(state, 25).find("Sec(0)=110")) << StatusRow(state, 25);
        EXPECT_NE(std::string::npos, StatusRow(state, 25).find("HOME=Help"));
      }
    }
  }
  // Nothing of it reaches the caller or the door's own screen.
  EXPECT_EQ(sent[0], sent[1]);
  EXPECT_EQ(shown[0], shown[1]);
  EXPECT_EQ(frames[0], frames[1]);
}

TEST_F(WatchSessionTest, ShellKeyFromAViewerOfADoorWithoutATerminalIsRefusedAndTheSessionGoesOn) {
  system.shellTerminal = false;
  watch.Press(3000, std::string("\0?", 2));  // F5
  line.Arrive(5000, "n");
  EXPECT_EQ(0, RunDoor("DRIFT10.CFG /FD"));
  EXPECT_EQ(0, system.shellRuns);
  // The refusal is not a fatal error, unlike a shell that is tried and cannot start.
  EXPECT_EQ("", ErrorLog());
  EXPECT_TRUE(Logged("node 3: F5: no sysop terminal to run the shell on")) << Log();
  EXPECT_EQ(std::string::npos, line.Sent().find("Sysop has exited to DOS"));
  EXPECT_NE(std::string::npos, line.Sent().find("Thank Your For Using"));
}

TEST_F(WatchSessionTest, DoorRunsOnWithoutItsWatchSocketAndSaysWhy) {
  watch.startSucceeds = false;
  line.Arrive(3000, "n");
  EXPECT_EQ(0, RunDoor("DRIFT10.CFG /FD"));
  EXPECT_TRUE(Logged("node 3: no watch socket: watch directory refused")) << Log();
  EXPECT_EQ("", ErrorLog());
}

TEST_F(WatchSessionTest, LocalOnlyMessagesReachTheSystemLogWithFilesAndCause) {
  struct Case {
    const char* name;
    // Runs after the common files are put in place, so a case can overwrite or remove them, and
    // Now() inside it is that case's own start.
    std::function<void()> arrange;
    const char* commandLine;
    std::vector<std::string> logged;
  } cases[] = {
      {"no configuration file", [] {}, "", {"node ?: No Configuration file has been specified!"}},
      {"unknown drop-file family",
       [this] {
         files.Put("DRIFT10.CFG", CrLfLines({"C:\\BBS\\NOTHING.TXT", "Harbor BBS", "Sam", "Sysop"}));
       },
       "DRIFT10.CFG /FD",
       {"Configuration error!", "drop file \"C:\\BBS\\NOTHING.TXT\"", "named in \"DRIFT10.CFG\"",
        "GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS"}},
      {"missing drop file",
       [this] {
         files.Put("DRIFT10.CFG", CrLfLines({"C:\\BBS\\GONE\\DOOR.SYS", "Harbor BBS", "Sam", "Sysop"}));
       },
       "DRIFT10.CFG /FD",
       {"Error reading System File!! \"C:\\BBS\\GONE\\DOOR.SYS\"", "no such file",
        "ERROR! 53 File not found at location", "drop file \"C:\\BBS\\GONE\\DOOR.SYS\""}},
      {"time expired",
       [this] {
         std::vector<std::string> lines = DoorSysLines();
         // One minute left, given in seconds here and in minutes on the next line, is already too
         // little to go on.
         lines[18 - 1] = "60";
         lines[19 - 1] = "1";
         files.Put("C:\\BBS\\DOOR.SYS", Joined(lines));
       },
       "DRIFT10.CFG /FD",
       {"node 3: Sorry, but your time has expired!"}},
      {"carrier lost",
       [this] { line.DropCarrierAt(Now() + 3000); },
       "DRIFT10.CFG /FD",
       {"node 3: Carrier lost ... (Joe Caller)"}},
      {"missing node file",
       [this] { files = FakeFiles(); },
       "NODE7.CFG",
       {"ERROR! 53 File not found at location 10: open \"NODE7.CFG\"", "node file \"NODE7.CFG\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a text logged by an earlier case could satisfy a later one.
    system.systemLog.clear();
    // DRIFT.DAT is not restored here, so the case that empties all files comes last.
    files.Put("C:\\BBS\\DOOR.SYS", Joined(DoorSysLines()));
    files.Put("DRIFT10.CFG", CrLfLines({"C:\\BBS\\DOOR.SYS", "Harbor BBS", "Sam", "Sysop"}));
    line.Arrive(Now() + 100, "\x1b[1;1R");
    c.arrange();
    EXPECT_EQ(0, RunDoor(c.commandLine));
    // Each text is looked for by itself, so a case's texts may be spread over several entries in
    // any order.
    for (const std::string& text : c.logged) EXPECT_TRUE(Logged(text)) << text << "\n" << Log();
  }
}

}  // namespace

}  // namespace lintel
