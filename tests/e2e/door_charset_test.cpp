// SPDX-License-Identifier: MIT
// A caller on a UTF-8 terminal (LINTEL_CHARSET=utf-8): a telnet client in tmux reaching
// the door through socat sees the thought screen's boxes drawn, and what it types as
// UTF-8 arrives a character at a time.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

TEST(DoorCharsetTest, ATelnetCallerOnAUtf8TerminalSeesTheBoxes) {
  if (!HaveProgram("socat") || !HaveProgram("telnet") || !HaveProgram("tmux"))
    GTEST_SKIP() << "socat, telnet or tmux is not installed";
  NodeFolder node;
  node.WriteNodeConfig("SFDOORS.DAT");
  node.Write("SFDOORS.DAT", CrLf(SfdoorsLines(true)));
  int port = FreeTcpPort();
  SpawnOptions options;
  options.argv = {"/usr/bin/env", "socat", "TCP-LISTEN:" + std::to_string(port) + ",reuseaddr,bind=127.0.0.1",
                  std::string("EXEC:") + DRIFTDOOR_PATH + " DRIFT10.CFG /FD"};
  options.directory = node.Path();
  options.environment = {{"LINTEL_TELNET", "1"}, {"LINTEL_CHARSET", "utf-8"}};
  Process socat(options);
  TmuxServer tmux("charset");
  ASSERT_TRUE(
      tmux.NewSession("caller", node.Path(),
                      "until telnet 127.0.0.1 " + std::to_string(port) + "; do sleep 0.2; done; sleep 60"));
  ASSERT_TRUE(tmux.WaitForText("caller", "Do You Want To leave A Thought")) << tmux.Screen("caller");
  auto bar = [](int width) {
    std::string line;
    for (int i = 0; i < width; ++i) line += "\u2550";  // ═
    return line;
  };
  std::vector<std::string> rows = tmux.Rows("caller");
  auto shows = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
  EXPECT_TRUE(shows(std::string(7, ' ') + "\u2554" + bar(61) + "\u2557")) << tmux.Screen("caller");
  EXPECT_TRUE(shows(std::string(7, ' ') + "\u255a" + bar(61) + "\u255d")) << tmux.Screen("caller");
  EXPECT_TRUE(shows(std::string(19, ' ') + "\u2554" + bar(38) + "\u2557")) << tmux.Screen("caller");
  EXPECT_TRUE(shows(std::string(19, ' ') + "\u2551 Do You Want To leave A Thought [Y/N] \u2551"))
      << tmux.Screen("caller");
  EXPECT_TRUE(shows(std::string(19, ' ') + "\u255a" + bar(38) + "\u255d")) << tmux.Screen("caller");

  tmux.Type("caller", "y");
  ASSERT_TRUE(tmux.WaitForText("caller", "Enter Line 1")) << tmux.Screen("caller");
  tmux.Type("caller", "Caf\u00e9 \u263a ok", true);
  ASSERT_TRUE(tmux.WaitForText("caller", "Enter Line 2")) << tmux.Screen("caller");
  tmux.Type("caller", "two", true);
  ASSERT_TRUE(tmux.WaitForText("caller", "Connection closed")) << tmux.Screen("caller");
  EXPECT_EQ("exit 0", Describe(socat.WaitForExit()));
  // Each character above 127 is one character of the answer, which its rules then drop.
  EXPECT_EQ("Ada Lovelace\r\nCaf  ok\r\ntwo\r\n", node.Read("DRIFT.DAT"));
}

}  // namespace

}  // namespace lintel
