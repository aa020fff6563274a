// SPDX-License-Identifier: MIT
#include "platform/posix_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/failure.h"

namespace lintel {

namespace {
namespace fs = std::filesystem;

class ScopedTempDir {
 public:
  ScopedTempDir() {
    // This must be a writable array, because mkdtemp replaces the X characters in place and
    // returns the same buffer.
    char pattern[] = "/tmp/drift_system_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScopedTempDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

EnvironmentLookup Environment(std::map<std::string, std::string> variables) {
  // The map is captured by value, so the lookup stays valid after this function's argument is
  // gone.
  return [variables](std::string_view name) -> std::optional<std::string> {
    auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

void WriteScript(const std::string& path, const std::string& body, mode_t mode = 0755) {
  // The temporary stream is closed at the end of this statement, so the whole script is on disk
  // before its mode is set and it is run.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), mode);
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sysop's terminal in these tests: /dev/null, so the shell reads end of file.
class PosixSystemTest : public ::testing::Test {
 protected:
  ~PosixSystemTest() override { close(terminal); }
  PosixSystem Make(std::map<std::string, std::string> variables, int fd) {
    // The callbacks capture the fixture, so the returned system must not outlive the test.
    return PosixSystem(
        Environment(std::move(variables)), fd, [this] { hooks.push_back("before"); },
        [this] { hooks.push_back("after"); }, [this] { hooks.push_back("bell"); });
  }
  ScopedTempDir dir;
  int terminal = open("/dev/null", O_RDWR | O_CLOEXEC);
  std::vector<std::string> hooks;
};
}  // namespace

TEST_F(PosixSystemTest, RunsComspecAloneOnTheSysopTerminalWithDefaultSignals) {
  std::string marker = dir / "marker";
  int inherited = dup(terminal);  // without close-on-exec, as the caller's line may be
  // Builtins only for the signal lines, read before the shell first forks: while it
  // forks or waits the shell blocks signals of its own.
  WriteScript(dir / "shell.sh", "while read -r l; do case $l in Sig[IB]*) echo \"$l\" >> " + marker +
                                    ".signals;; esac;"
                                    " done < /proc/$$/status\n"
                                    "streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                                    "echo \"args $#\" > " +
                                    marker +
                                    "\n"
                                    "echo \"$streams\" >> " +
                                    marker +
                                    "\n"
                                    "[ -e /proc/$$/fd/" +
                                    std::to_string(inherited) + " ] && echo \"fd leaked\" >> " + marker +
                                    "\n");
  // SHELL names a path that does not exist, so the script runs only if COMSPEC is preferred.
  PosixSystem system = Make({{"COMSPEC", dir / "shell.sh"}, {"SHELL", "/nonexistent"}}, terminal);
  system.RunCommandInterpreter();
  close(inherited);

  EXPECT_EQ((std::vector<std::string>{"before", "after"}), hooks);
  // The marker holds the argument count first, then one readlink result for each of the three
  // standard streams. A fifth line would appear only if the inherited descriptor were open in the
  // shell.
  std::istringstream report(Read(marker));
  std::string line;
  std::getline(report, line);
  EXPECT_EQ("args 0", line);
  for (int stream = 0; stream < 3; ++stream) {
    std::getline(report, line);
    EXPECT_EQ("/dev/null", line) << "stream " << stream;
  }
  EXPECT_FALSE(std::getline(report, line)) << line;  // no "fd leaked"
  // Neither SIGINT (bit 1) nor SIGQUIT (bit 2) ignored or blocked in the shell, though
  // the door ignores both while it waits.
  std::istringstream signals(Read(marker + ".signals"));
  int signalLines = 0;
  while (std::getline(signals, line)) {
    ++signalLines;
    // The search starts at index 7, just past a label such as "SigBlk:", and skips the white space
    // before the hexadecimal mask.
    unsigned long long bits =
        std::stoull(line.substr(line.find_first_of("0123456789abcdef", 7)), nullptr, 16);
    // SIGINT is signal 2 and gives 0x2, SIGQUIT is signal 3 and gives 0x4, so the two together are
    // 0x6.
    EXPECT_EQ(0u, bits & 0x6) << line;
  }
  // One SigBlk line and one SigIgn line are expected. Without this count an empty report would
  // pass the loop above unnoticed.
  EXPECT_EQ(2, signalLines);
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(SIG_DFL, now.sa_handler);  // restored after the wait
}

TEST_F(PosixSystemTest, FailsWhenTheShellCannotStart) {
  WriteScript(dir / "noexec.sh", "exit 0\n", 0644);
  struct Case {
    std::string program;
    int fd;
    int errorNumber;
    std::vector<std::string> hooks;
  };
  // A shell that fails to start still gets both hooks, so whatever "before" sets up is undone.
  // Without a terminal descriptor the call fails before either hook runs.
  const Case cases[] = {
      {dir / "missing.sh", terminal, kErrorFileNotFound, {"before", "after"}},
      {"no-such-shell-in-path", terminal, kErrorFileNotFound, {"before", "after"}},
      {dir / "noexec.sh", terminal, kErrorPermissionDenied, {"before", "after"}},
      {"/bin/sh", -1, kErrorDeviceUnavailable, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    hooks.clear();
    PosixSystem system = Make({{"COMSPEC", c.program}}, c.fd);
    try {
      system.RunCommandInterpreter();
      ADD_FAILURE() << "started";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(c.errorNumber, failure.errorNumber());
    }
    EXPECT_EQ(c.hooks, hooks);
  }
}

TEST_F(PosixSystemTest, ChoosesComspecThenShellThenBinSh) {
  // No shell is run here, so the descriptor can be -1. In the second case an empty COMSPEC counts
  // as unset and SHELL is taken instead.
  EXPECT_EQ("/x/comspec", Make({{"COMSPEC", "/x/comspec"}, {"SHELL", "/bin/bash"}}, -1).CommandInterpreter());
  EXPECT_EQ("/bin/bash", Make({{"COMSPEC", ""}, {"SHELL", "/bin/bash"}}, -1).CommandInterpreter());
  EXPECT_EQ("/bin/sh", Make({}, -1).CommandInterpreter());
}

TEST_F(PosixSystemTest, DosVersionEnvironmentAndBell) {
  PosixSystem system = Make({{"PCBDRIVE", "C:"}}, terminal);
  int major = 0, minor = 0;
  system.GetDosVersion(major, minor);
  EXPECT_GE(major, 3);
  EXPECT_EQ(7, major);
  EXPECT_EQ(10, minor);
  EXPECT_EQ("C:", system.GetEnv("PCBDRIVE"));
  EXPECT_EQ(std::nullopt, system.GetEnv("PCBDIR"));
  system.Bell();
  EXPECT_EQ(std::vector<std::string>{"bell"}, hooks);
}

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// With a log daemon the line goes to it; without one, to LINTEL_TRACE's file, one whole line
// per write (a container often has no /dev/log).
TEST(PosixSystemLogTest, TraceFileWhereNoLogDaemonListens) {
  ScopedTempDir dir;
  std::string trace = dir / "trace.log";
  PosixSystem system(Environment({{"LINTEL_TRACE", trace}}), -1, nullptr, nullptr, nullptr);
  system.SetSystemLogSocket(dir / "no-daemon");
  system.WriteSystemLog("node 3: Error reading System File!! \"DOOR.SYS\"");
  system.WriteSystemLog("node 3: second");
  std::string lines = ReadFile(trace);
  EXPECT_NE(std::string::npos, lines.find("driftdoor[")) << lines;
  EXPECT_NE(std::string::npos, lines.find("]: node 3: Error reading System File!! \"DOOR.SYS\"\n")) << lines;
  EXPECT_NE(std::string::npos, lines.find("]: node 3: second\n")) << lines;
  struct stat info;
  ASSERT_EQ(0, stat(trace.c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777);

  // A daemon listening: the line goes there and not to the file.
  int daemon = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = dir / "log";
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(0, bind(daemon, reinterpret_cast<const sockaddr*>(&address), sizeof address));
  system.SetSystemLogSocket(socketPath);
  system.WriteSystemLog("node 3: to the daemon");
  char got[512] = {};
  ASSERT_GT(recv(daemon, got, sizeof got - 1, MSG_DONTWAIT), 0);
  EXPECT_NE(std::string::npos, std::string(got).find("]: node 3: to the daemon")) << got;
  EXPECT_EQ(std::string::npos, ReadFile(trace).find("to the daemon"));
  close(daemon);
}

}  // namespace

}  // namespace lintel
