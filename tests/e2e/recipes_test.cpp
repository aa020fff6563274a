// The bare-port recipes as docs/ gives them: a node folder from the shipped examples,
// driftcfg fed the documented line, and socat or systemd's socket activation (inetd
// style, as Accept=yes hands connections over) starting a door for each telnet caller.
#include <gtest/gtest.h>

#include <functional>

#include "e2e/e2e_support.h"

namespace {

using namespace e2e;
using namespace std::string_literals;

// Each listener gets a fresh node folder and two callers in turn. The first leaves a thought
// through the door and DRIFT.DAT is compared byte for byte; the second, on the same still running
// listener, must be shown that thought. CHAIN.TXT is read before the first call and after the
// last, so a door that changed the shared drop file fails the test.
const fs::path kExamples = fs::path(DRIFT_SOURCE_DIR) / "docs/examples";

struct Listener {
  const char* program;
  // A function because each listener puts the port in a different place, and the port is picked
  // only when its turn comes.
  std::function<std::vector<std::string>(const std::string& port)> argv;
  std::vector<std::pair<std::string, std::string>> environment;
};

TEST(BarePortRecipes, TelnetCallersShareTheGuestDropFile) {
  const std::string door = DRIFTDOOR_PATH;
  const Listener kListeners[] = {
      {"socat",
       [&](const std::string& port) {
         // SpawnOptions wants a path in argv[0], so env stands there and finds the listener on
         // PATH.
         return std::vector<std::string>{"/usr/bin/env", "socat",
                                         "TCP-LISTEN:" + port + ",reuseaddr,fork,bind=127.0.0.1",
                                         "EXEC:" + door + " DRIFT10.CFG /FD"};
       },
       {{"LINTEL_TELNET", "1"}}},
      {"systemd-socket-activate",
       [&](const std::string& port) {
         return std::vector<std::string>{
             "/usr/bin/env", "systemd-socket-activate", "-l", "127.0.0.1:" + port, "-a", "--inetd",
             "-E",           "LINTEL_TELNET=1",         door, "DRIFT10.CFG",       "/FD"};
       },
       {}},
  };
  for (const Listener& listener : kListeners) {
    SCOPED_TRACE(listener.program);
    // Moves on instead of skipping the test, so that the other listener is still tried.
    if (!HaveProgram(listener.program)) {
      std::cout << "skipped: " << listener.program << " is not installed\n";
      continue;
    }
    NodeFolder node;
    for (const char* name : {"DRIFT.DAT", "CHAIN.TXT"})
      fs::copy_file(kExamples / name, node.Path() / name, fs::copy_options::overwrite_existing);
    // printf reuses its format for each operand, so driftcfg reads six lines; the quotes keep My
    // BBS on one.
    std::string setUp = "cd " + ShellQuoted(node.Path().string()) +
                        " && printf '%s\\n' DRIFT10.CFG CHAIN.TXT " + "'My BBS' Milo Tremaine N | " +
                        ShellQuoted(DRIFTCFG_PATH) + " >/dev/null";
    ASSERT_EQ(0, std::system(setUp.c_str()));
    const std::string guest = node.Read("CHAIN.TXT");

    SpawnOptions options;
    std::string port = std::to_string(FreeTcpPort());
    options.argv = listener.argv(port);
    options.directory = node.Path();
    options.environment = listener.environment;
    Process server(options);
    {
      // ConnectTcp retries until the listener is up, so nothing has to wait for the server first.
      Stream first(ConnectTcp(std::stoi(port)));
      ASSERT_GE(first.Fd(), 0);
      // Telnet negotiation ending in a window size of 0x50 by 0x19, 80 x 25. The s suffix keeps
      // the zero bytes: a plain literal would be cut after 12 bytes.
      first.Send("\xff\xfd\x01\xff\xfd\x03\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"s);
      ASSERT_TRUE(LeaveThought(first, "Left through the port", "as the recipe says"));
      // The door must have closed the connection before DRIFT.DAT is read below.
      EXPECT_TRUE(first.WaitForEnd());
    }
    EXPECT_EQ("Telnet Guest\r\nLeft through the port\r\nas the recipe says\r\n", node.Read("DRIFT.DAT"));
    Stream second(ConnectTcp(std::stoi(port)));
    ASSERT_GE(second.Fd(), 0);
    ASSERT_TRUE(second.WaitFor("\x1b[6n"));
    // Answers the cursor position request, which LeaveThought did for the first caller.
    second.Send("\x1b[1;1R");
    EXPECT_TRUE(second.WaitFor("Just A Thought From Telnet Guest!")) << second.Received();
    ASSERT_TRUE(second.WaitFor("Do You Want To leave A Thought"));
    second.Send("N");
    EXPECT_TRUE(second.WaitForEnd());
    EXPECT_EQ(guest, node.Read("CHAIN.TXT"));  // never written back: the next caller gets it as shipped
  }
}

}  // namespace
