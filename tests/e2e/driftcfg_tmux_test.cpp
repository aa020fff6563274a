// SPDX-License-Identifier: MIT
// driftcfg in a real terminal emulator: an 80x25 pane of a private tmux server, its
// screen read back with capture-pane. Skipped where tmux is not installed.
#include <gtest/gtest.h>
#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

class DriftcfgTmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
    tmux_ = std::make_unique<TmuxServer>("driftcfg-test");
    fs::create_directory(node_.Path() / "work");
  }

  std::vector<std::string> Rows() const { return tmux_->Rows("cfg"); }
  bool WaitForText(const std::string& text) const { return tmux_->WaitForText("cfg", text); }
  void Answer(const std::string& text) const { tmux_->Type("cfg", text, true); }

  NodeFolder node_;
  std::unique_ptr<TmuxServer> tmux_;
};

TEST_F(DriftcfgTmuxTest, ScreensShowInAnEightyByTwentyFivePane) {
  // The pane stays open after driftcfg (cat waits on it) so its last screen can be read;
  // the exit status goes to a file.
  std::string command = ShellQuoted(DRIFTCFG_PATH) + "; echo $? > " +
                        ShellQuoted((node_.Path() / "status").string()) + "; exec cat > /dev/null";
  ASSERT_TRUE(tmux_->NewSession("cfg", node_.Path() / "work", command));
  ASSERT_TRUE(WaitForText("Enter data file name"));
  std::vector<std::string> rows = Rows();
  EXPECT_EQ("\u2551 DRIFTLETTER * VERSION 1.00 FOR SPITFIRE\u2551", rows[3]);
  EXPECT_EQ("DEFAULT = DRIFT10.CFG", rows[9]);
  EXPECT_EQ("Enter data file name [ENTER=DEFAULT] ?", rows[11]);
  Answer("");
  ASSERT_TRUE(WaitForText("ENTER DATA FILE TYPE"));
  Answer("SFDOORS.DAT");
  ASSERT_TRUE(WaitForText("ENTER YOUR BBS NAME"));
  EXPECT_EQ("EXAMPLE: Quillon SUPPORT BBS", Rows()[10]);
  Answer("Harbor Light");
  ASSERT_TRUE(WaitForText("FIRST NAME"));
  Answer("Milo");
  ASSERT_TRUE(WaitForText("LAST NAME"));
  Answer("Tremaine");
  ASSERT_TRUE(WaitForText("(For more information see DRIFT.DOC)"));
  rows = Rows();
  EXPECT_EQ("Would you like to create a configurations file(s) For Other Nodes?", rows[9]);
  EXPECT_EQ("[Y/N]", rows[13]);
  EXPECT_EQ("         Saving Your Configuration File as DRIFT10.CFG", rows[15]);
  Answer("n");
  ASSERT_TRUE(WaitForText("Thank Your For Using"));
  auto deadline = SteadyClock::now() + kDeadline;
  while (!fs::exists(node_.Path() / "status") && SteadyClock::now() < deadline) poll(nullptr, 0, 20);
  EXPECT_EQ("0\n", node_.Read("status"));
  rows = Rows();
  EXPECT_EQ("\u2551Thank Your For Using Driftletter V 1.00!\u2551", rows[3]);
  EXPECT_EQ("\u2551     -= Configuration Utility =-        \u2551", rows[6]);
  EXPECT_EQ("SFDOORS.DAT\r\nHarbor Light\r\nMilo\r\nTremaine\r\n", node_.Read("work/DRIFT10.CFG"));
}

// A sysop on a UTF-8 terminal: what is typed is stored in code page 437, the character
// erased by Backspace whole, and a character code page 437 lacks as "?".
TEST_F(DriftcfgTmuxTest, Utf8TypingIsStoredInCodePage437) {
  std::string command = ShellQuoted(DRIFTCFG_PATH) + "; exec cat > /dev/null";
  ASSERT_TRUE(tmux_->NewSession("cfg", node_.Path() / "work", command));
  ASSERT_TRUE(WaitForText("Enter data file name"));
  Answer("");
  ASSERT_TRUE(WaitForText("ENTER DATA FILE TYPE"));
  Answer("DOOR.SYS");
  ASSERT_TRUE(WaitForText("ENTER YOUR BBS NAME"));
  tmux_->Type("cfg", "Caf\u00e9\u00e9");
  ASSERT_TRUE(WaitForText("Caf\u00e9\u00e9"));
  tmux_->Press("cfg", "BSpace");
  Answer(" \u2593 BBS \u20ac");
  ASSERT_TRUE(WaitForText("FIRST NAME"));
  Answer("Jos\u00e9");
  ASSERT_TRUE(WaitForText("LAST NAME"));
  Answer("N\u00fa\u00f1ez");
  ASSERT_TRUE(WaitForText("(For more information see DRIFT.DOC)"));
  Answer("n");
  ASSERT_TRUE(WaitForText("Thank Your For Using"));
  EXPECT_EQ(
      "DOOR.SYS\r\nCaf\x82 \xB2 BBS ?\r\nJos\x82\r\nN\xA3\xA4"
      "ez\r\n",
      node_.Read("work/DRIFT10.CFG"));
}

}  // namespace

}  // namespace lintel
