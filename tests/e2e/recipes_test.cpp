// SPDX-License-Identifier: MIT
// The bare-port recipes as docs/ gives them: a node folder from the shipped examples,
// driftcfg fed the documented line, and the listener started as printed — socat's line
// from docs/socat.md, the environment of contrib/systemd's service under systemd's socket
// activation (inetd style, as Accept=yes hands connections over) — each starting a door
// for each telnet caller. Beside them the ENiGMA½ io: socket form, where the door
// connects back to the BBS through socat, and the service unit's exposure.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "e2e/e2e_support.h"
#include "support/drop_file_lines.h"

namespace lintel {

namespace {

using namespace e2e;
using namespace std::string_literals;

const fs::path kSource = DRIFT_SOURCE_DIR;
const fs::path kExamples = kSource / "docs/examples";

std::string ReadSource(const fs::path& relative) {
  std::ifstream in(kSource / relative, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// The one line of a page that starts with prefix (its command as printed), or "".
std::string PrintedLine(const fs::path& page, const std::string& prefix) {
  for (const std::string& line : LinesOf(ReadSource(page)))
    if (line.starts_with(prefix)) return line;
  return "";
}

// The service's Environment= settings, as the unit ships them.
std::vector<std::string> UnitEnvironment() {
  std::vector<std::string> settings;
  for (const std::string& line : LinesOf(ReadSource("contrib/systemd/driftdoor@.service")))
    if (line.starts_with("Environment=")) settings.push_back(line.substr(12));
  return settings;
}

// The node folder of the bare-port recipes: the shipped examples and driftcfg's line.
void SetUpGuestNode(const NodeFolder& node) {
  for (const char* name : {"DRIFT.DAT", "CHAIN.TXT"})
    fs::copy_file(kExamples / name, node.Path() / name, fs::copy_options::overwrite_existing);
  std::string setUp = "cd " + ShellQuoted(node.Path().string()) +
                      " && printf '%s\\n' DRIFT10.CFG CHAIN.TXT 'My BBS' Milo Tremaine N | " +
                      ShellQuoted(DRIFTCFG_PATH) + " >/dev/null";
  ASSERT_EQ(0, std::system(setUp.c_str()));
}

struct Listener {
  const char* program;
  std::function<std::vector<std::string>(const std::string& port, const NodeFolder& node)> argv;
};

TEST(BarePortRecipes, TelnetCallersShareTheGuestDropFile) {
  const std::string door = DRIFTDOOR_PATH;
  const Listener kListeners[] = {
      {"socat",
       [&](const std::string& port, const NodeFolder&) {
         std::string line = PrintedLine("docs/socat.md", "LINTEL_TELNET=1 ");
         EXPECT_NE(std::string::npos, line.find("LINTEL_CHARSET=utf-8")) << line;
         ReplaceAll(line, "TCP-LISTEN:2323,", "TCP-LISTEN:" + port + ",bind=127.0.0.1,");
         ReplaceAll(line, "EXEC:\"driftdoor ", "EXEC:\"" + door + " ");
         return std::vector<std::string>{"/bin/sh", "-c", "exec env " + line};
       }},
      {"systemd-socket-activate",
       [&](const std::string& port, const NodeFolder& node) {
         std::vector<std::string> argv{
             "/usr/bin/env", "systemd-socket-activate", "-l", "127.0.0.1:" + port, "-a", "--inetd"};
         for (std::string setting : UnitEnvironment()) {
           if (setting.starts_with("LINTEL_WATCH_DIR=")) setting = "LINTEL_WATCH_DIR=" + node.Path().string();
           argv.insert(argv.end(), {"-E", setting});
         }
         argv.insert(argv.end(), {door, "DRIFT10.CFG", "/FD"});
         return argv;
       }},
  };
  for (const Listener& listener : kListeners) {
    SCOPED_TRACE(listener.program);
    if (!HaveProgram(listener.program)) {
      std::cout << "skipped: " << listener.program << " is not installed\n";
      continue;
    }
    NodeFolder node;
    SetUpGuestNode(node);
    const std::string guest = node.Read("CHAIN.TXT");

    SpawnOptions options;
    std::string port = std::to_string(FreeTcpPort());
    options.argv = listener.argv(port, node);
    options.directory = node.Path();
    Process server(options);
    {
      Stream first(ConnectTcp(std::stoi(port)));
      ASSERT_GE(first.Fd(), 0);
      first.Send("\xff\xfd\x01\xff\xfd\x03\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"s);
      ASSERT_TRUE(LeaveThought(first, "Left through the port", "as the recipe says"));
      EXPECT_TRUE(first.WaitForEnd());
      // The printed commands send UTF-8: the banner's corner as three bytes, never byte 201.
      EXPECT_NE(std::string::npos, first.Received().find("\xe2\x95\x94")) << first.Received();
      EXPECT_EQ(std::string::npos, first.Received().find('\xc9'));
    }
    EXPECT_EQ("Telnet Guest\r\nLeft through the port\r\nas the recipe says\r\n", node.Read("DRIFT.DAT"));
    Stream second(ConnectTcp(std::stoi(port)));
    ASSERT_GE(second.Fd(), 0);
    ASSERT_TRUE(second.WaitFor("\x1b[6n"));
    second.Send("\x1b[1;1R");
    EXPECT_TRUE(second.WaitFor("Just A Thought From Telnet Guest!")) << second.Received();
    ASSERT_TRUE(second.WaitFor("Do You Want To leave A Thought"));
    second.Send("N");
    EXPECT_TRUE(second.WaitForEnd());
    EXPECT_EQ(guest, node.Read("CHAIN.TXT"));  // never written back: the next caller gets it as shipped
  }
}

// ENiGMA½'s io: socket as docs/enigma.md gives it: the BBS listens on {srvPort} and the
// door, through socat, connects back; the BBS's end closing is the caller's hang-up.
TEST(EnigmaRecipe, SocketIoConnectsBackThroughSocat) {
  if (!HaveProgram("socat")) GTEST_SKIP() << "socat is not installed";
  std::string args = PrintedLine("docs/enigma.md", "            \"PCBNODE={node} exec socat TCP:");
  ASSERT_NE("", args) << "docs/enigma.md has no socat line for io: socket";
  args = args.substr(args.find('"') + 1);
  args = args.substr(0, args.rfind('"'));
  NodeFolder node;
  fs::create_directories(node.Path() / "node1");
  node.Write("node1/DOOR.SYS", CrLf(JoeCallerDoorSys(1, 1)));
  node.WriteNodeConfig((node.Path() / "node%PCBNODE%" / "DOOR.SYS").string());
  int port = 0;
  int listener = ListenTcp(port);
  ASSERT_GE(listener, 0);
  ReplaceAll(args, "{node}", "1");
  ReplaceAll(args, "{srvPort}", std::to_string(port));
  ReplaceAll(args, "/usr/bin/driftdoor", DRIFTDOOR_PATH);

  SpawnOptions options;
  options.argv = {"/bin/sh", "-c", args};
  options.directory = node.Path();
  Process door(options);
  Stream bbs(AcceptTcp(listener));
  close(listener);
  ASSERT_GE(bbs.Fd(), 0) << "the door did not connect back";
  ASSERT_TRUE(LeaveThought(bbs, "Back through", "the socket"));
  EXPECT_TRUE(bbs.WaitForEnd());
  EXPECT_EQ("Joe Caller\r\nBack through\r\nthe socket\r\n", node.Read("DRIFT.DAT"));
  EXPECT_EQ("exit 0", Describe(door.WaitForExit()));
}

// The shipped service's confinement, as systemd rates it (4.0 and below is "OK").
TEST(SystemdRecipe, ServiceExposureIsAtMostFour) {
  if (!HaveProgram("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  std::string command = "systemd-analyze security --offline=true --threshold=40 " +
                        ShellQuoted((kSource / "contrib/systemd/driftdoor@.service").string()) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string output;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
}

}  // namespace

}  // namespace lintel
