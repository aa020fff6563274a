// SPDX-License-Identifier: MIT
// driftdoor in a real terminal emulator (an 80x25 pane of a private tmux server): the
// sysop's local run, and the sysop watching a caller's session on LINTEL_CONSOLE.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

// Checks what driftdoor draws by sending keys, waiting for a text to appear and then comparing
// rows read back from the pane. The fixture holds a node folder and a tmux server; both tests name
// their session "door", which Shows relies on. The local test runs the door from a shell in the
// pane, while the console test keeps the pane idle and drives the door through a separate
// pseudo-terminal.
const std::string kBoxTop = "\u2554";  // the box characters as the pane shows them
const std::string kBoxBottom = "\u255D";

// Appends the whole string each time because a box character takes three bytes in UTF-8, which the
// fill constructor of std::string cannot repeat.
std::string Repeat(const std::string& text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

class DoorTmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests can use tmux_ without a
    // null check.
    if (!HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
    tmux_ = std::make_unique<TmuxServer>("drift-door");
  }
  bool Shows(const std::string& text) { return tmux_->WaitForText("door", text); }

  NodeFolder node_;
  std::unique_ptr<TmuxServer> tmux_;
};

TEST_F(DoorTmuxTest, LocalRunStoresTheSysopsThoughtAndHandsTheTerminalBack) {
  // A sysop on Linux may have named the thought file in lower case: it is the one replaced.
  fs::rename(node_.Path() / "DRIFT.DAT", node_.Path() / "drift.dat");
  ASSERT_TRUE(tmux_->NewSession("door", node_.Path(), "/bin/sh"));
  // The pane echoes the typed command with its quotes, EN''D, while the shell prints END, so a
  // line reading END proves that the door and stty are done.
  tmux_->Type("door", ShellQuoted(DRIFTDOOR_PATH) + " LOCAL; echo rc=$?; stty -a; echo EN''D", true);

  ASSERT_TRUE(Shows("Just A Thought From Old Author!"));
  std::vector<std::string> rows = tmux_->Rows("door");
  EXPECT_EQ("       " + kBoxTop + Repeat("\u2550", 61) + "\u2557", rows[2]);
  EXPECT_EQ("       \u2551           Driftletter  Version 1.0                          \u2551", rows[3]);
  // Texts are centred: 31 characters give (80 - 31) / 2 = 24, a column counted from 1, hence 23
  // blanks; the 12 characters of the next text give column 34 and 33 blanks.
  EXPECT_EQ(std::string(23, ' ') + "Just A Thought From Old Author!", rows[10]);
  EXPECT_EQ(std::string(33, ' ') + "old line one", rows[13]);
  EXPECT_EQ(std::string(19, ' ') + "\u2551 Do You Want To leave A Thought [Y/N] \u2551", rows[20]);
  EXPECT_EQ("1\n", tmux_->Run({"display-message", "-p", "-t", "door", "#{alternate_on}"}));

  tmux_->Type("door", "y");
  ASSERT_TRUE(Shows("Enter Line 1 Of Your Thought"));
  tmux_->Type("door", "Typed at the node", true);
  ASSERT_TRUE(Shows("Enter Line 2 Of Your Thought"));
  tmux_->Type("door", "by the sysop", true);
  ASSERT_TRUE(
      tmux_->WaitFor("door", [](const std::string& s) { return s.find("\nEND\n") != std::string::npos; }));

  std::string screen;
  for (const std::string& row : tmux_->Rows("door")) screen += row + "\n";
  EXPECT_NE(std::string::npos, screen.find("rc=0\n")) << screen;
  EXPECT_EQ("0\n", tmux_->Run({"display-message", "-p", "-t", "door", "#{alternate_on}"}));
  EXPECT_EQ(std::string::npos, screen.find(kBoxTop)) << "the alternate screen was not left:\n" << screen;
  // stty writes a mode that is off with a leading minus, such as -echo, so whole words are
  // compared; a substring search would accept that too.
  std::istringstream words(screen);
  std::set<std::string> modes;
  for (std::string word; words >> word;) modes.insert(word);
  for (const char* mode : {"icanon", "echo", "isig", "icrnl"})
    EXPECT_EQ(1u, modes.count(mode)) << mode << "\n" << screen;
  EXPECT_EQ("SysOp\r\nTyped at the node\r\nby the sysop\r\n", node_.Read("drift.dat"));
  EXPECT_EQ(std::vector<std::string>{"drift.dat"}, node_.Names());
}

// A caller on a pseudo-terminal; the sysop's terminal is a pane whose tty LINTEL_CONSOLE names.
TEST_F(DoorTmuxTest, SysopWatchesACallerOnTheConsoleTerminal) {
  node_.WriteNodeConfig("SFDOORS.DAT");
  node_.Write("SFDOORS.DAT", CrLf(SfdoorsLines(true)));
  ASSERT_TRUE(tmux_->NewSession("door", node_.Path(), "exec sleep 600"));
  std::string tty = tmux_->Run({"display-message", "-p", "-t", "door", "#{pane_tty}"});
  ASSERT_FALSE(tty.empty());
  tty.pop_back();

  PtyCall call(node_, {"DRIFT10.CFG", "/FD"}, {{"LINTEL_CONSOLE", tty}}, true);
  Stream& caller = call.Caller();
  ASSERT_TRUE(caller.WaitFor(" \x1b[6n"));
  caller.Send("\x1b[1;1R");
  ASSERT_TRUE(caller.WaitFor("\xBA Do You Want To leave A Thought [Y/N] \xBA"));
  ASSERT_TRUE(Shows("Do You Want To leave A Thought [Y/N]"));
  std::vector<std::string> rows = tmux_->Rows("door");
  EXPECT_EQ(std::string(23, ' ') + "Just A Thought From Old Author!", rows[10]);
  EXPECT_EQ("       " + kBoxTop + Repeat("\u2550", 61) + "\u2557", rows[2]);
  // The colours the caller gets, on the sysop's screen too: black on light grey, cyan.
  std::vector<std::string> coloured = tmux_->Rows("door", true);
  EXPECT_NE(std::string::npos, coloured[2].find("47m")) << coloured[2];

  caller.Send("y");
  ASSERT_TRUE(Shows("Enter Line 1 Of Your Thought"));
  caller.Send("watched\r");
  ASSERT_TRUE(Shows("Enter Line 2 Of Your Thought"));
  caller.Send("closely\r");
  EXPECT_TRUE(caller.WaitForEnd());
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_EQ("", WithoutTraceLines(call.ErrorOutput()));
  EXPECT_EQ("Ada Lovelace\r\nwatched\r\nclosely\r\n", node_.Read("DRIFT.DAT"));
  EXPECT_EQ("0\n", tmux_->Run({"display-message", "-p", "-t", "door", "#{alternate_on}"}));
}

}  // namespace

}  // namespace lintel
