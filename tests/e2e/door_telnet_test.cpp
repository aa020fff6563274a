// SPDX-License-Identifier: MIT
// driftdoor with a real telnet client in a tmux pane on a bare TCP connection, as inetd
// hands one over: the keys a Linux caller presses, Backspace among them (DEL on the wire).
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

TEST(DoorTelnetTest, BackspaceFromATelnetClientEditsTheAnswer) {
  for (const char* program : {"tmux", "telnet"})
    if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
  NodeFolder node;
  node.WriteNodeConfig("SFDOORS.DAT");
  node.Write("SFDOORS.DAT", CrLf(SfdoorsLines(true)));
  int port = 0;
  int listener = ListenTcp(port);
  ASSERT_GE(listener, 0);
  TmuxServer tmux("drift-telnet");
  ASSERT_TRUE(tmux.NewSession("caller", node.Path(), "telnet 127.0.0.1 " + std::to_string(port)));
  int accepted = AcceptTcp(listener);
  close(listener);
  ASSERT_GE(accepted, 0);
  SpawnOptions options;
  options.argv = DoorArgv({"DRIFT10.CFG", "/FD"});
  options.directory = node.Path();
  options.environment = {{"LINTEL_TELNET", "1"}};
  options.inputFd = options.outputFd = accepted;
  Process door(options);
  close(accepted);

  // The pane answers the ANSI request itself; the telnet client goes to character mode
  // on the door's offer to echo.
  ASSERT_TRUE(tmux.WaitForText("caller", "Do You Want To leave A Thought [Y/N]"));
  tmux.Press("caller", "BSpace");  // no answer: the question still waits
  tmux.Type("caller", "y");
  ASSERT_TRUE(tmux.WaitForText("caller", "Enter Line 1 Of Your Thought"));
  tmux.Type("caller", "abcd");
  tmux.Press("caller", "BSpace");
  tmux.Type("caller", "e", true);
  ASSERT_TRUE(tmux.WaitForText("caller", "Enter Line 2 Of Your Thought"));
  tmux.Type("caller", "xy");
  tmux.Press("caller", "BSpace");
  tmux.Press("caller", "BSpace");
  tmux.Press("caller", "BSpace");
  tmux.Type("caller", "zz", true);
  EXPECT_EQ("exit 0", Describe(door.WaitForExit()));
  EXPECT_EQ("Ada Lovelace\r\nabce\r\nzz\r\n", node.Read("DRIFT.DAT"));
}

}  // namespace

}  // namespace lintel
