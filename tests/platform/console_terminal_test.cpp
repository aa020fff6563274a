// SPDX-License-Identifier: MIT
// LINTEL_CONSOLE beside a caller on the standard streams: used only when it is a terminal
// the door can read and write and not the caller's own line; each refusal says why.
#include "platform/console_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace lintel {

namespace {

struct Pty {
  Pty() {
    char name[256];
    EXPECT_EQ(0, openpty(&master, &slave, name, nullptr, nullptr));
    path = name;
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  int master = -1, slave = -1;
  std::string path;
};

TEST(ConsoleTerminalTest, OnlyAnotherTerminalIsTheSysops) {
  Pty caller, sysop;
  int socketPair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, socketPair));
  char file[] = "/tmp/console-test-XXXXXX";
  int regular = mkstemp(file);
  ASSERT_GE(regular, 0);
  struct Case {
    const char* name;
    std::optional<std::string> path;
    int callerFd;
    const char* refusal;  // part of the reason; nullptr: used; "" none named
  } cases[] = {
      {"unset", std::nullopt, caller.slave, ""},
      {"empty", std::string(), caller.slave, ""},
      {"another terminal", sysop.path, caller.slave, nullptr},
      {"another terminal beside a socket caller", sysop.path, socketPair[0], nullptr},
      {"the caller's own line", caller.path, caller.slave, "the caller's own line"},
      {"the caller's line through /proc", "/proc/self/fd/" + std::to_string(caller.slave), caller.slave,
       "the caller's own line"},
      {"the controlling terminal", "/dev/tty", caller.slave, "/dev/tty is not used: it "},
      {"missing", "/dev/pts/no-such", caller.slave, "cannot be opened for reading and writing (No such file"},
      {"a file", std::string(file), caller.slave, "not a terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleTerminal console = OpenConsoleTerminal(c.path, {c.callerFd, c.callerFd});
    if (c.refusal == nullptr) {
      EXPECT_GE(console.fd, 0);
      EXPECT_EQ("", console.refusal);
      close(console.fd);
    } else {
      EXPECT_EQ(-1, console.fd);
      EXPECT_NE(std::string::npos, console.refusal.find(c.refusal)) << console.refusal;
      if (*c.refusal != '\0') {
        EXPECT_EQ(0u, console.refusal.rfind("LINTEL_CONSOLE ", 0)) << console.refusal;
      }
    }
  }
  close(regular);
  unlink(file);
  close(socketPair[0]);
  close(socketPair[1]);
}

}  // namespace

}  // namespace lintel
