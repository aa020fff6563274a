// SPDX-License-Identifier: MIT
// driftwatch against the built door: a caller on a pseudo-terminal under /FD with no
// sysop terminal, the viewer in a private tmux server. Also the socket's end on every way
// out, a peer of another uid, and many nodes listed at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/drop_file_lines.h"

namespace lintel {

namespace {

using namespace e2e;

// A 52-line DOOR.SYS for a caller on node `node` with 60 minutes and level 110.
std::vector<std::string> DoorSys(int node = 3) { return JoeCallerDoorSys(1, node); }

// What a program printed on standard output, once it has ended.
std::string Output(const std::vector<std::string>& argv,
                   const std::vector<std::pair<std::string, std::string>>& environment) {
  // Both ends are close-on-exec, so no other program started meanwhile can inherit the write end
  // and hold the pipe open. A failed pipe2 gives "", the same answer as a program that prints
  // nothing.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return "";
  SpawnOptions options;
  options.argv = argv;
  options.environment = environment;
  options.outputFd = fds[1];
  Process program(options);
  // The parent's copy of the write end has to go before the read: a pipe reports its end only once
  // every write end is closed, so WaitForEnd would otherwise wait on this very process.
  close(fds[1]);
  Stream out(fds[0]);
  // Reading to the end comes before waiting for the exit, because a program that fills the pipe
  // blocks until someone reads it.
  out.WaitForEnd();
  program.WaitForExit();
  return out.Received();
}

// Polls every 20 ms on the steady clock, which a change of the system time does not move. The
// condition is tried before the deadline is looked at, so it is tested at least once, and false
// means it failed right before time ran out.
bool WaitUntil(const std::function<bool()>& done) {
  auto until = SteadyClock::now() + kDeadline;
  while (!done()) {
    if (SteadyClock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Each test gets its own node folder with the drop file, the door's configuration and the previous
// thought in place. The watch directory lies inside that folder, so sessions of other tests do not
// turn up in List().
class WatchTmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    node_.Write("DRIFT.DAT", CrLf({"Ann Elder", "The tide keeps its own time.", "So should we."}));
    node_.Write("DOOR.SYS", CrLf(DoorSys()));
    // The first line is the full path of the DOOR.SYS written just above; the board name on the
    // second line comes back in the door's "Loading Harbor BBS" message.
    node_.Write("DRIFT10.CFG", CrLf({(node_.Path() / "DOOR.SYS").string(), "Harbor BBS", "Sam", "Sysop"}));
  }
  std::string WatchDir() const { return (node_.Path() / "watch").string(); }
  // The door and the listing are given this same variable; with different directories the listing
  // could not find the door's socket.
  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"LINTEL_WATCH_DIR", WatchDir()}};
  }
  // Run without arguments, driftwatch prints one line per node with tabs between node, caller,
  // minutes left and state, as in "3\tJoe Caller\t60\tquestion".
  std::string List() const { return Output({DRIFTWATCH_PATH}, Environment()); }
  std::string Socket(const std::string& label = "3") const { return WatchDir() + "/node" + label + ".sock"; }
  // A caller on /FD who answers the ANSI request; the door is at the question when it returns.
  std::unique_ptr<PtyCall> Call() {
    // The reply is sent only after the cursor-position request has been seen, so it answers the
    // request and is not stray input. The checks are EXPECTs because gtest's ASSERT macros work
    // only in functions returning void; a failed start is therefore reported, and the call is
    // returned all the same.
    auto call =
        std::make_unique<PtyCall>(node_, std::vector<std::string>{"DRIFT10.CFG", "/FD"}, Environment());
    EXPECT_TRUE(call->Caller().WaitFor("\x1b[6n"));
    call->Caller().Send("\x1b[1;1R");
    EXPECT_TRUE(call->Caller().WaitFor("Do You Want To leave A Thought")) << call->Caller().Received();
    return call;
  }
  // Gives column, row and visibility as one string, so that two panes can be compared in a single
  // check.
  std::string Cursor(const TmuxServer& tmux, const std::string& target) const {
    return tmux.Run({"display-message", "-p", "-t", target, "#{cursor_x},#{cursor_y},#{cursor_flag}"});
  }

  NodeFolder node_;
};

TEST_F(WatchTmuxTest, ViewerSeesTheLocalScreenDrivesTheConsoleAndDetaches) {
  if (!HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  TmuxServer tmux("drift-watch");
  std::unique_ptr<PtyCall> call = Call();
  Stream& caller = call->Caller();
  // Polled, since the listing and the caller's text travel separate ways and need not change at
  // the same moment.
  ASSERT_TRUE(WaitUntil([&] { return SameListing(List(), "3\tJoe Caller\t60\tquestion\n"); })) << List();

  // The same screen as the door shows its own terminal in a local run.
  ASSERT_TRUE(tmux.NewSession("local", node_.Path(),
                              "LINTEL_WATCH_DIR=" + ShellQuoted(WatchDir() + "-local") + " " +
                                  ShellQuoted(DRIFTDOOR_PATH) + " LOCAL; sleep 60"));
  ASSERT_TRUE(tmux.WaitForText("local", "Do You Want To leave A Thought"));
  // The empty quotes vanish in the shell, so the pane shows WATCH-EXIT-0 only when echo has run,
  // and the command's own text never matches. The sleep keeps the pane open after the viewer ends,
  // so its last screen can still be read.
  ASSERT_TRUE(tmux.NewSession("viewer", node_.Path(),
                              "LINTEL_WATCH_DIR=" + ShellQuoted(WatchDir()) + " " +
                                  ShellQuoted(DRIFTWATCH_PATH) + " 3; echo WATCH-''EXIT-$?; sleep 60"));
  ASSERT_TRUE(tmux.WaitForText("viewer", "Do You Want To leave A Thought")) << tmux.Screen("viewer");
  // Both panes are read afresh on each try, so a screen still being painted only delays the match.
  // The cursors are compared after that, once the two pictures agree.
  ASSERT_TRUE(tmux.WaitFor(
      "viewer", [&](const std::string&) { return tmux.Rows("viewer", true) == tmux.Rows("local", true); }))
      << tmux.Screen("viewer") << "\n---\n"
      << tmux.Screen("local");
  EXPECT_EQ(Cursor(tmux, "local"), Cursor(tmux, "viewer"));

  // Ten more minutes and a level up, then a chat in which both sides type.
  tmux.Press("viewer", "Up");
  tmux.Press("viewer", "Up");
  tmux.Press("viewer", "Right");
  ASSERT_TRUE(WaitUntil([&] { return SameListing(List(), "3\tJoe Caller\t70\tquestion\n"); })) << List();
  tmux.Press("viewer", "F10");
  ASSERT_TRUE(caller.WaitFor("Sysop CHAT active at ")) << caller.Received();
  ASSERT_TRUE(tmux.WaitForText("viewer", "Sysop CHAT active at ")) << tmux.Screen("viewer");
  caller.Send("hello ");
  ASSERT_TRUE(tmux.WaitForText("viewer", "hello")) << tmux.Screen("viewer");
  tmux.Type("viewer", "sysop");
  for (char c : std::string("sysop"))  // each character is sent on its own, in the echo colour
    ASSERT_TRUE(caller.WaitFor(std::string("40m") + c)) << caller.Received();
  ASSERT_TRUE(tmux.WaitForText("viewer", "hello sysop")) << tmux.Screen("viewer");
  caller.Send("\x1b");  // the caller's Esc is no sysop key
  // This character shows that the chat outlived the caller's Esc: it must land on the same chat
  // line, right after "hello sysop". The sysop's own Escape, pressed next, is what ends the chat.
  caller.Send("!");
  ASSERT_TRUE(tmux.WaitForText("viewer", "hello sysop!")) << tmux.Screen("viewer");
  tmux.Press("viewer", "Escape");
  ASSERT_TRUE(caller.WaitFor("Sysop CHAT ended at ")) << caller.Received();
  ASSERT_TRUE(caller.WaitFor("ENTER"));
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitFor("Do You Want To leave A Thought")) << caller.Received();

  // Detaching ends the viewer with status 0 but not the door: the caller goes on to leave a
  // two-line thought, and the door exits normally.
  tmux.Press("viewer", "C-]");
  ASSERT_TRUE(tmux.WaitForText("viewer", "detached from node 3")) << tmux.Screen("viewer");
  ASSERT_TRUE(tmux.WaitForText("viewer", "WATCH-EXIT-0")) << tmux.Screen("viewer");
  caller.Send("y");
  ASSERT_TRUE(caller.WaitFor("Enter Line 1")) << caller.Received();
  caller.Send("after the viewer\r");
  ASSERT_TRUE(caller.WaitFor("Enter Line 2"));
  caller.Send("left\r");
  EXPECT_EQ("exit 0", Describe(call->Door().WaitForExit()));
  std::vector<std::string> written = node_.Lines("DOOR.SYS");
  ASSERT_GE(written.size(), 19u);
  EXPECT_EQ("111", written[15 - 1]);
  int timeLeft = std::stoi(written[19 - 1]);  // 60 + 10, less a minute when the run crossed one
  EXPECT_GE(timeLeft, 69);
  EXPECT_LE(timeLeft, 71);
  EXPECT_EQ(CrLf({"Joe Caller", "after the viewer", "left"}), node_.Read("DRIFT.DAT"));
  // Checked after the door has exited, so the socket file must have been removed by then.
  EXPECT_FALSE(fs::exists(Socket()));
}

TEST_F(WatchTmuxTest, ViewerShowsTheLastScreenWhenTheSessionEndsAndNeedsEightyByTwentyFive) {
  if (!HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  TmuxServer tmux("drift-watch-end");
  std::unique_ptr<PtyCall> call = Call();
  std::string watch =
      "LINTEL_WATCH_DIR=" + ShellQuoted(WatchDir()) + " " + ShellQuoted(DRIFTWATCH_PATH) + " 3";
  // One column too narrow but with just enough rows, so only the width can be the reason for
  // refusing. The size is passed to tmux directly here, as for the 26-row session below.
  tmux.Run({"new-session", "-d", "-x", "79", "-y", "25", "-s", "small",
            watch + "; echo WATCH-''EXIT-$?; sleep 60"});
  ASSERT_TRUE(tmux.WaitForText("small", "it must be at least 80 columns by 25 rows")) << tmux.Screen("small");
  ASSERT_TRUE(tmux.WaitForText("small", "WATCH-EXIT-1")) << tmux.Screen("small");

  // A taller terminal shows the node's state below the screen.
  tmux.Run({"new-session", "-d", "-x", "80", "-y", "26", "-s", "tall", watch + "; sleep 60"});
  // Blank rows at the bottom go with the trailing newlines, so this is the last row that has text.
  // With no newline left, rfind returns npos, and npos + 1 wraps to 0, which gives the whole
  // string.
  auto lastRow = [&] {
    std::string pane = tmux.Run({"capture-pane", "-p", "-t", "tall"});
    while (!pane.empty() && pane.back() == '\n') pane.pop_back();
    return pane.substr(pane.rfind('\n') + 1);
  };
  ASSERT_TRUE(WaitUntil([&] {
    // A result of 0 means the row starts with this text; whatever follows it is left unchecked.
    return lastRow().find(" node 3  Joe Caller  level 110  60 min left  question  display on") == 0;
  })) << lastRow();
  tmux.Press("tall", "C-]");

  ASSERT_TRUE(tmux.NewSession("viewer", node_.Path(), watch + "; echo WATCH-''EXIT-$?; sleep 60"));
  ASSERT_TRUE(tmux.WaitForText("viewer", "Do You Want To leave A Thought")) << tmux.Screen("viewer");
  call->HangUp();
  EXPECT_EQ("exit 0", Describe(call->Door().WaitForExit()));
  ASSERT_TRUE(tmux.WaitForText("viewer", "the session on node 3 has ended")) << tmux.Screen("viewer");
  // The viewer must keep the door's closing message on view after the session has gone, and it
  // still ends with status 0, as after a detach.
  EXPECT_NE(std::string::npos, tmux.Screen("viewer").find("Carrier lost ... Loading Harbor BBS"))
      << tmux.Screen("viewer");
  ASSERT_TRUE(tmux.WaitForText("viewer", "WATCH-EXIT-0")) << tmux.Screen("viewer");
}

TEST_F(WatchTmuxTest, StatusRowsBelowTheScreenFollowTheTogglesAndHome) {
  if (!HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  TmuxServer tmux("drift-watch-rows");
  std::unique_ptr<PtyCall> call = Call();
  Stream& caller = call->Caller();
  // The baseline for the check at the end: opening the viewer, the help rows and the toggles must
  // add no byte to what the caller was sent.
  size_t sentBefore = caller.Received().size();
  std::string watch =
      "LINTEL_WATCH_DIR=" + ShellQuoted(WatchDir()) + " " + ShellQuoted(DRIFTWATCH_PATH) + " 3";
  // 28 rows leave three below the door's 25: the two status rows, 26 and 27, and the viewer's own
  // line on 28.
  tmux.Run({"new-session", "-d", "-x", "80", "-y", "28", "-s", "rows", watch + "; sleep 60"});
  // Counts rows from one, and gives an empty string for a row past the end of the pane.
  auto row = [&](int number) {  // Rows() stops at 25
    std::istringstream pane(tmux.Run({"capture-pane", "-p", "-t", "rows"}));
    std::string line;
    for (int at = 1; std::getline(pane, line); ++at)
      if (at == number) return line;
    return std::string();
  };
  auto shows = [&](int number, const std::string& text) {
    return tmux.WaitFor("rows", [&](const std::string&) { return row(number).find(text) == 0; });
  };
  // The status line the thought door paints none of: node, speed, caller; level and minutes left.
  ASSERT_TRUE(shows(26, "3 (19200E) Joe Caller")) << tmux.Screen("rows");
  EXPECT_NE(std::string::npos, row(27).find("Sec(0)=110")) << row(27);
  EXPECT_NE(std::string::npos, row(27).find("HOME=Help")) << row(27);
  EXPECT_EQ(0u, row(28).find(" node 3  Joe Caller  level 110  60 min left  question  display on"));
  EXPECT_EQ("", row(24) + row(25)) << "the door's own rows stay as it has them";

  // DOOR.SYS has the printer off, the page bell and the caller alarm on.
  const std::string help = "  F3=Print[%]  F4=Page[%]  F5=Shell  F7=Alarm[%]  F8=Dump  F9=Display  F10=Chat";
  // Each flag fills the first % still left, so "YNN" gives Print[Y], Page[N] and Alarm[N]. The
  // text has three slots, and a fourth flag would find none and index out of range.
  auto helpWith = [&](const std::string& flags) {
    std::string text = help;
    for (char flag : flags) text[text.find('%')] = flag;
    return text;
  };
  // The steps build on each other and must run in this order: Home opens the help with NYY, F3
  // makes it YYY, F4 YNY and F7 YNN.
  struct Step {
    const char* key;
    std::string row27;
  } steps[] = {
      {"Home", helpWith("NYY")}, {"F3", helpWith("YYY")}, {"F4", helpWith("YNY")}, {"F7", helpWith("YNN")}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    tmux.Press("rows", step.key);
    ASSERT_TRUE(shows(27, step.row27)) << tmux.Screen("rows");
    EXPECT_EQ(0u, row(26).find("3  \u2191 = Add Time     \u2193 = Subtract Time")) << row(26);
  }
  // A second Home puts the caller's status line back in place of the help.
  tmux.Press("rows", "Home");
  ASSERT_TRUE(shows(26, "3 (19200E) Joe Caller")) << tmux.Screen("rows");

  // None of it reached the caller, who answers as before.
  EXPECT_EQ(sentBefore, caller.Received().size()) << caller.Received().substr(sentBefore);
  caller.Send("n");
  EXPECT_EQ("exit 0", Describe(call->Door().WaitForExit()));
  std::vector<std::string> written = node_.Lines("DOOR.SYS");
  ASSERT_GE(written.size(), 10u);
  EXPECT_EQ((std::vector<std::string>{"Y", "N", "N"}),
            (std::vector<std::string>{written[7 - 1], written[8 - 1], written[9 - 1]}))
      << "printer, page bell, caller alarm written back as toggled";
}

}  // namespace

}  // namespace lintel
