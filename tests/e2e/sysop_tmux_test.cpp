// SPDX-License-Identifier: MIT
// The sysop console of the built door in a real terminal: driftdoor in an 80x25 pane of
// a private tmux server (the sysop's screen and keyboard), a caller on a pseudo-terminal
// as COM1. The sysop's keys go in with send-keys; what each side sees is read back.
// Skipped where tmux is not installed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/drop_file_lines.h"

namespace lintel {

namespace {

using namespace e2e;

// A 52-line DOOR.SYS for a caller on COM1 with 60 minutes and level 110.
std::vector<std::string> DoorSys() { return JoeCallerDoorSys(); }

class SysopTmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
    tmux_ = std::make_unique<TmuxServer>("drift-sysop");
    node_.Write("DRIFT.DAT", CrLf({"Ann Elder", "The tide keeps its own time.", "So should we."}));
    node_.Write("DOOR.SYS", CrLf(DoorSys()));
    node_.Write("DRIFT10.CFG", CrLf({(node_.Path() / "DOOR.SYS").string(), "Harbor BBS", "Sam", "Sysop"}));
  }

  std::string Pane() const { return tmux_->Screen("door"); }
  bool WaitForPane(const std::string& text) const { return tmux_->WaitForText("door", text); }
  void Press(const std::string& key) const { tmux_->Press("door", key); }
  // A shell in an 80x25 pane in the node folder, then the door started from it with these arguments.
  void StartDoor(const std::string& arguments, const std::string& com1) {
    ASSERT_TRUE(tmux_->NewSession("door", node_.Path(), "/bin/sh"));
    // The quotes split the markers, so the typed line itself never matches them.
    tmux_->Type("door",
                "LINTEL_COM1=" + ShellQuoted(com1) + " COMSPEC=/bin/sh PS1='SYS''OP> ' " +
                    ShellQuoted(DRIFTDOOR_PATH) + " " + arguments + "; echo DOOR-''EXIT-$?",
                true);
  }

  NodeFolder node_;
  std::unique_ptr<TmuxServer> tmux_;
};

TEST_F(SysopTmuxTest, SysopKeysChatAndShellWithACallerOnTheLine) {
  PtyPair com1;  // the test keeps the slave open, so the master reads on before the door opens the line
  ASSERT_FALSE(com1.slavePath.empty());
  Stream caller(com1.TakeMaster());
  StartDoor("DRIFT10.CFG", com1.slavePath);
  ASSERT_TRUE(caller.WaitFor("\x1b[6n")) << caller.Received();
  caller.Send("\x1b[1;1R");  // as an ANSI terminal answers
  ASSERT_TRUE(caller.WaitFor("Do You Want To leave A Thought")) << caller.Received();
  ASSERT_TRUE(WaitForPane("Do You Want To leave A Thought")) << Pane();

  // Ten more minutes and one level up; the chat that follows proves they were taken.
  Press("Up");
  Press("Up");
  Press("Right");
  Press("F10");
  ASSERT_TRUE(caller.WaitFor("Sysop CHAT active at ")) << caller.Received();
  ASSERT_TRUE(WaitForPane("Sysop CHAT active at ")) << Pane();
  caller.Send("hello ");
  ASSERT_TRUE(WaitForPane("hello")) << Pane();
  tmux_->Type("door", "sysop");
  ASSERT_TRUE(WaitForPane("hello sysop")) << Pane();
  caller.Send("\x1b");  // the caller's Esc is no sysop key: the chat goes on
  caller.Send("!");
  ASSERT_TRUE(WaitForPane("hello sysop!")) << Pane();
  Press("Escape");
  ASSERT_TRUE(caller.WaitFor("Sysop CHAT ended at ")) << caller.Received();
  ASSERT_TRUE(caller.WaitFor("ENTER"));
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitFor("Do You Want To leave A Thought")) << caller.Received();

  Press("F5");
  ASSERT_TRUE(caller.WaitFor("Sysop has exited to DOS ...")) << caller.Received();
  ASSERT_TRUE(WaitForPane("SYSOP>")) << Pane();
  tmux_->Type("door", "echo SH-$((6*7))", true);
  ASSERT_TRUE(WaitForPane("SH-42")) << Pane();
  tmux_->Type("door", "exit", true);
  ASSERT_TRUE(caller.WaitFor("I'm back. Thanks for waiting!")) << caller.Received();
  ASSERT_TRUE(WaitForPane("I'm back. Thanks for waiting!")) << Pane();
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitFor("Do You Want To leave A Thought"));
  ASSERT_TRUE(WaitForPane("Do You Want To leave A Thought")) << Pane();
  std::string pane = Pane();
  EXPECT_EQ(std::string::npos, pane.find("SH-42")) << "the shell's output was not cleared:\n" << pane;

  caller.Send("n");
  ASSERT_TRUE(WaitForPane("DOOR-EXIT-0")) << Pane();
  std::vector<std::string> written = node_.Lines("DOOR.SYS");
  ASSERT_GE(written.size(), 19u);
  EXPECT_EQ("111", written[15 - 1]);
  // 60 + 10 minutes, less a minute when the run crossed one; the chat is not charged.
  int timeLeft = std::stoi(written[19 - 1]);
  EXPECT_GE(timeLeft, 69);
  EXPECT_LE(timeLeft, 71);
  EXPECT_EQ(std::string::npos, caller.Received().find("HOME=Help"));  // the status rows stay local
}

// In the sysop's shell a typed Ctrl-C is the shell's; SIGINT sent to the door ends the
// session once the shell is left, as a hang-up does, with both terminals put back.
TEST_F(SysopTmuxTest, InterruptDuringTheShellEndsTheSessionAfterIt) {
  PtyPair com1;
  ASSERT_FALSE(com1.slavePath.empty());
  Stream caller(com1.TakeMaster());
  std::string lineBefore = TerminalSettings(caller.Fd());
  ASSERT_TRUE(tmux_->NewSession("door", node_.Path(), "/bin/sh"));
  tmux_->Type("door",
              "stty -a >before.txt; LINTEL_COM1=" + ShellQuoted(com1.slavePath) +
                  " COMSPEC=/bin/sh PS1='SYS''OP> ' " + ShellQuoted(DRIFTDOOR_PATH) +
                  " DRIFT10.CFG; echo DOOR-''EXIT-$?; stty -a >after.txt; echo EN''D",
              true);
  ASSERT_TRUE(caller.WaitFor("\x1b[6n")) << caller.Received();
  caller.Send("\x1b[1;1R");
  ASSERT_TRUE(caller.WaitFor("Do You Want To leave A Thought")) << caller.Received();
  ASSERT_TRUE(WaitForPane("Do You Want To leave A Thought")) << Pane();

  Press("F5");
  ASSERT_TRUE(WaitForPane("SYSOP>")) << Pane();
  Press("C-c");
  tmux_->Type("door", "echo SH-$((6*7)); exit", true);
  ASSERT_TRUE(caller.WaitFor("I'm back. Thanks for waiting!")) << caller.Received();
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitFor("Do You Want To leave A Thought")) << caller.Received();

  Press("F5");
  ASSERT_TRUE(WaitForPane("SYSOP>")) << Pane();
  tmux_->Type("door", "kill -INT $PPID; echo SENT-''INT", true);
  ASSERT_TRUE(WaitForPane("SENT-INT")) << Pane();
  tmux_->Type("door", "exit", true);
  ASSERT_TRUE(tmux_->WaitFor("door", [](const std::string& s) {
    return s.find("\nEND\n") != std::string::npos;
  })) << Pane();
  EXPECT_NE(std::string::npos, Pane().find("DOOR-EXIT-0")) << Pane();
  EXPECT_EQ(node_.Read("before.txt"), node_.Read("after.txt"));
  EXPECT_EQ(lineBefore, TerminalSettings(caller.Fd()));
  EXPECT_EQ(std::string::npos, caller.SinceLastMatch().find("Thank")) << "no farewell on a hang-up";
  EXPECT_EQ(DoorSys().size(), node_.Lines("DOOR.SYS").size());
  EXPECT_EQ("Ann Elder\r\nThe tide keeps its own time.\r\nSo should we.\r\n", node_.Read("DRIFT.DAT"));
}

TEST_F(SysopTmuxTest, LocalRunShellAndBack) {
  StartDoor("LOCAL", "/dev/null");
  ASSERT_TRUE(WaitForPane("Do You Want To leave A Thought")) << Pane();
  ASSERT_TRUE(WaitForPane("The tide keeps its own time.")) << Pane();
  Press("F5");
  ASSERT_TRUE(WaitForPane("SYSOP>")) << Pane();
  tmux_->Type("door", "echo SH-$((6*7))", true);
  ASSERT_TRUE(WaitForPane("SH-42")) << Pane();
  tmux_->Type("door", "exit", true);
  ASSERT_TRUE(WaitForPane("I'm back. Thanks for waiting!")) << Pane();
  Press("Enter");
  ASSERT_TRUE(WaitForPane("The tide keeps its own time.")) << Pane();
  ASSERT_TRUE(WaitForPane("Do You Want To leave A Thought")) << Pane();
  tmux_->Type("door", "n");
  ASSERT_TRUE(WaitForPane("DOOR-EXIT-0")) << Pane();
}

}  // namespace

}  // namespace lintel
