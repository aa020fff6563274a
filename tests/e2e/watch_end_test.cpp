// SPDX-License-Identifier: MIT
// The door's ways out as a sysop meets them: the watch socket gone after every one,
// a stale socket replaced, a peer of another uid refused, fifty nodes listed at once,
// the last screen left readable, the system-log trace and the --help/--version lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "platform/watch_socket.h"
#include "support/drop_file_lines.h"
#include "terminal/watch_protocol.h"

namespace lintel {

namespace {

using namespace e2e;

std::vector<std::string> DoorSys(int node) { return JoeCallerDoorSys(1, node); }

// The condition is tried before the clock, so it runs at least once even if time is short. False
// means that it still did not hold at the deadline.
bool WaitUntil(const std::function<bool()>& done) {
  auto until = SteadyClock::now() + kDeadline;
  while (!done()) {
    if (SteadyClock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// status is a wait status in the form that Describe takes, not a bare exit code. It stays -1 when
// there was no pipe or the program's end was not seen.
struct Ran {
  int status = -1;
  std::string output;
};

Ran RunProgram(const std::vector<std::string>& argv, const fs::path& directory,
               const std::vector<std::pair<std::string, std::string>>& environment) {
  // O_CLOEXEC keeps both ends out of other programs started meanwhile; a write end left open in
  // one of them would hold back the end of the output.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  SpawnOptions options;
  options.argv = argv;
  options.directory = directory;
  options.environment = environment;
  options.outputFd = fds[1];
  Process program(options);
  close(fds[1]);
  Stream out(fds[0]);
  // The output is read to its end before the exit is waited for. The other way round, a program
  // that fills the pipe would block on its write and not exit.
  out.WaitForEnd();
  std::optional<int> status = program.WaitForExit();
  return {status ? *status : -1, out.Received()};
}

class WatchEndTest : public testing::Test {
 protected:
  // Node 3 is the one that Socket() means when it is called without a label.
  void SetUp() override { WriteNode(node_, 3); }
  // The drop file goes into folder, but the node file stays at the top of the node folder and
  // names the drop file by its full path. Many nodes can so live side by side in one NodeFolder
  // and share its watch folder.
  static void WriteNode(const NodeFolder& node, int number, const std::string& config = "DRIFT10.CFG",
                        const std::string& folder = ".") {
    fs::create_directories(node.Path() / folder);
    node.Write(folder + "/DOOR.SYS", CrLf(DoorSys(number)));
    node.Write(config, CrLf({(node.Path() / folder / "DOOR.SYS").string(), "Harbor BBS", "Sam", "Sysop"}));
  }
  std::string WatchDir() const { return (node_.Path() / "watch").string(); }
  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"LINTEL_WATCH_DIR", WatchDir()}};
  }
  std::string Socket(const std::string& label = "3") const { return WatchDir() + "/node" + label + ".sock"; }
  // Only standard output is taken. The notice that no door runs goes to standard error, so with no
  // door in the watch folder this is an empty string.
  std::string List() const { return RunProgram({DRIFTWATCH_PATH}, node_.Path(), Environment()).output; }
  std::unique_ptr<PtyCall> Call(const std::string& config = "DRIFT10.CFG") const {
    return std::make_unique<PtyCall>(node_, std::vector<std::string>{config, "/FD"}, Environment());
  }
  // The door first asks the terminal for its cursor position (ESC[6n) and gets the answer row 1,
  // column 1. The question is waited for only after that reply, so the two steps cannot be
  // swapped.
  static bool AtQuestion(PtyCall& call) {
    if (!call.Caller().WaitFor("\x1b[6n")) return false;
    call.Caller().Send("\x1b[1;1R");
    return call.Caller().WaitFor("Do You Want To leave A Thought");
  }

  NodeFolder node_;
};

TEST_F(WatchEndTest, SocketIsGoneAfterEveryWayOutAndAStaleOneIsReplaced) {
  // end is what makes the door stop. It does nothing in the case without a thought file, where the
  // missing file itself ends the run. status is the text Describe gives for the exit.
  struct Case {
    const char* name;
    bool thoughtFile;
    std::function<void(PtyCall&)> end;
    const char* status;
  } cases[] = {
      {"SIGTERM", true, [](PtyCall& call) { call.Door().Signal(SIGTERM); }, "exit 0"},
      {"SIGHUP", true, [](PtyCall& call) { call.Door().Signal(SIGHUP); }, "exit 0"},
      {"carrier loss", true, [](PtyCall& call) { call.HangUp(); }, "exit 0"},
      {"fatal error (no thought file)", false, [](PtyCall&) {}, "exit 0"},
      {"fatal signal", true, [](PtyCall& call) { call.Door().Signal(SIGABRT); }, "signal 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.thoughtFile)
      node_.Write("DRIFT.DAT", kOldThought);
    else
      fs::remove(node_.Path() / "DRIFT.DAT");
    std::unique_ptr<PtyCall> call = Call();
    // The socket must be seen first; otherwise its absence after the exit could also mean that it
    // was never made.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(Socket()); }));
    if (c.thoughtFile) {
      ASSERT_TRUE(AtQuestion(*call)) << call->Caller().Received();
    } else {
      // This door does not reach the question. Answering the cursor query is all it needs to go on
      // and fail on the missing file.
      ASSERT_TRUE(call->Caller().WaitFor("\x1b[6n"));
      call->Caller().Send("\x1b[1;1R");
    }
    c.end(*call);
    EXPECT_EQ(c.status, Describe(call->Door().WaitForExit()));
    EXPECT_FALSE(fs::exists(Socket()));
  }

  // A door killed outright leaves its socket; the next door on the node takes the name.
  node_.Write("DRIFT.DAT", kOldThought);
  std::unique_ptr<PtyCall> killed = Call();
  ASSERT_TRUE(AtQuestion(*killed));
  // SIGKILL cannot be caught, so the door has no chance to remove its socket. This is how the
  // stale one is made.
  killed->Door().Signal(SIGKILL);
  EXPECT_EQ("signal 9", Describe(killed->Door().WaitForExit()));
  ASSERT_TRUE(fs::exists(Socket()));
  EXPECT_EQ("", List());  // nobody listens there
  std::unique_ptr<PtyCall> next = Call();
  ASSERT_TRUE(AtQuestion(*next));
  // The label is a plain 3 with no suffix: the new door took over the stale name instead of
  // standing beside it as a second door of the node.
  EXPECT_TRUE(SameListing(List(), "3\tJoe Caller\t60\tquestion\n")) << List();
  EXPECT_TRUE(fs::exists(Socket()));
}

TEST_F(WatchEndTest, PeerOfAnotherUidIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  std::unique_ptr<PtyCall> call = Call();
  ASSERT_TRUE(AtQuestion(*call));
  // For this test only, others may reach the socket: the door itself must refuse them.
  chmod(node_.Path().c_str(), 0755);
  chmod(WatchDir().c_str(), 0755);
  chmod(Socket().c_str(), 0666);
  // The child passes on through this pipe whatever the door sends it, and the checks are made in
  // the parent, where gtest can report them.
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // The group goes first: once the uid is given up, the process may no longer change its gid.
    // The exit codes 3, 4 and 5 tell which step failed, and _exit keeps the child from running the
    // test program's own exit handlers.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and at most size - 1 bytes are copied, so the path keeps its
    // closing zero.
    std::strncpy(address.sun_path, Socket().c_str(), sizeof address.sun_path - 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(4);
    char buffer[8192];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;)
      if (write(fds[1], buffer, static_cast<size_t>(count)) != count) _exit(5);
    _exit(0);
  }
  // Without this close the parent would itself hold a write end, and WaitForEnd would not see the
  // end when the child exits.
  close(fds[1]);
  Stream received(fds[0]);
  EXPECT_TRUE(received.WaitForEnd());
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ("exit 0", Describe(status));
  // Only the refusal, no screen or state: 'X', its length, the text.
  ASSERT_GE(received.Received().size(), 5u);
  EXPECT_EQ('X', received.Received()[0]);
  EXPECT_NE(std::string::npos, received.Received().find("uid 65534 may not watch this door"));
  EXPECT_EQ(std::string::npos, received.Received().find("Joe Caller"));
  // The refusal must not disturb the call: the caller can still answer the question and the door
  // ends normally.
  call->Caller().Send("n");
  EXPECT_EQ("exit 0", Describe(call->Door().WaitForExit()));
}

TEST_F(WatchEndTest, FiftyNodesAreListedAtOnce) {
  node_.Write("DRIFT.DAT", kOldThought);
  std::vector<std::unique_ptr<PtyCall>> calls;
  std::string expected;
  // Forty-nine numbered nodes and the twin below make the fifty. Node 7, for example, has N7.CFG
  // at the top and its DOOR.SYS in n7.
  for (int number = 1; number <= 49; ++number) {
    WriteNode(node_, number, "N" + std::to_string(number) + ".CFG", "n" + std::to_string(number));
    expected += std::to_string(number) + "\tJoe Caller\t60\tquestion\n";
    // Which of the two doors gets the plain 1 does not matter, as both lines show the same caller,
    // minutes and state.
    if (number == 1) expected += "1-2\tJoe Caller\t60\tquestion\n";  // a second door with node number 1
  }
  WriteNode(node_, 1, "TWIN.CFG", "twin");
  // All doors are started before any is waited for, so they come up side by side and compete for
  // their names.
  for (int number = 1; number <= 49; ++number) calls.push_back(Call("N" + std::to_string(number) + ".CFG"));
  calls.push_back(Call("TWIN.CFG"));
  for (auto& call : calls) ASSERT_TRUE(AtQuestion(*call)) << call->Caller().Received();
  std::string listed;
  // The listing is asked for again until it fits, since it may trail what the callers already see.
  // listed keeps the last one for the failure message.
  EXPECT_TRUE(WaitUntil([&] { return SameListing(listed = List(), expected); })) << listed;
  // Every caller answers before the first exit is waited for, so the doors also leave at about the
  // same time.
  for (auto& call : calls) call->Caller().Send("n");
  for (auto& call : calls) EXPECT_EQ("exit 0", Describe(call->Door().WaitForExit()));
  EXPECT_EQ("", List());
}

TEST_F(WatchEndTest, HelpAndVersionTouchNoFile) {
  NodeFolder empty;
  // NodeFolder brings a DRIFT.DAT; with it gone the folder is empty, and any name found after a
  // run was made by the program.
  fs::remove(empty.Path() / "DRIFT.DAT");
  std::vector<std::pair<std::string, std::string>> environment = {
      {"LINTEL_WATCH_DIR", (empty.Path() / "watch").string()}};
  struct Case {
    std::vector<std::string> argv;
    const char* output;  // the whole output, or for the usage its first line
  } cases[] = {
      {{DRIFTDOOR_PATH, "--version"}, "driftdoor " DRIFT_VERSION "\n"},
      {{DRIFTDOOR_PATH, "--help"}, "usage: driftdoor CONFIGFILE [LOCAL] [/FD] [/n or *n] [%IRQ%]\n"},
      {{DRIFTDOOR_PATH, "-h"}, "usage: driftdoor CONFIGFILE [LOCAL] [/FD] [/n or *n] [%IRQ%]\n"},
      {{DRIFTDOOR_PATH, "-?"}, "usage: driftdoor CONFIGFILE [LOCAL] [/FD] [/n or *n] [%IRQ%]\n"},
      {{DRIFTDOOR_PATH, "--local", "--name", "Ada Quill", "--version"}, "driftdoor " DRIFT_VERSION "\n"},
      {{DRIFTWATCH_PATH, "--version"}, "driftwatch " DRIFT_VERSION "\n"},
  };
  std::string usage;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[1]);
    Ran run = RunProgram(c.argv, empty.Path(), environment);
    EXPECT_EQ("exit 0", Describe(run.status));
    // A usage text is checked by its first line and two options, a version line as a whole. The
    // first usage seen is kept, and the later -h and -? must repeat it exactly.
    if (std::string_view(c.output).starts_with("usage:")) {
      EXPECT_TRUE(run.output.starts_with(c.output)) << run.output;
      EXPECT_NE(std::string::npos, run.output.find("--dropfile PATH")) << run.output;
      EXPECT_NE(std::string::npos, run.output.find("--check CONFIGFILE")) << run.output;
      if (usage.empty()) usage = run.output;
      EXPECT_EQ(usage, run.output);  // the same text for each way of asking
    } else {
      EXPECT_EQ(c.output, run.output);
    }
    EXPECT_EQ(std::vector<std::string>{}, empty.Names());
  }
}

TEST_F(WatchEndTest, TheLastLocalScreenStaysReadableOnTheNormalScreen) {
  if (!HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  TmuxServer tmux("drift-watch-last");
  struct Case {
    const char* name;
    bool thoughtFile;
    const char* key;
    const char* shown;
  } cases[] = {
      {"normal end", true, "n", "Returning you to DOS"},
      {"error screen", false, "", "File not found  Aborting......."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.thoughtFile)
      node_.Write("DRIFT.DAT", kOldThought);
    else
      fs::remove(node_.Path() / "DRIFT.DAT");
    // Each case has a session of its own, "last-end" or "last-error", so text left by the first
    // cannot satisfy the second.
    std::string session = std::string("last-") + (c.thoughtFile ? "end" : "error");
    ASSERT_TRUE(tmux.NewSession(session, node_.Path(), "/bin/sh"));
    // The quotes split the marker in the typed line, so DOOR-EXIT-0 can come only from the echo
    // that runs after the door has ended.
    tmux.Type(session,
              "LINTEL_WATCH_DIR=" + ShellQuoted(WatchDir()) + " " + ShellQuoted(DRIFTDOOR_PATH) +
                  " LOCAL; echo DOOR-''EXIT-$?",
              true);
    if (c.thoughtFile) {
      ASSERT_TRUE(tmux.WaitForText(session, "Do You Want To leave A Thought")) << tmux.Screen(session);
      tmux.Type(session, c.key);
    }
    ASSERT_TRUE(tmux.WaitForText(session, "DOOR-EXIT-0")) << tmux.Screen(session);
    // By now the shell has the terminal back, so the text is found only if it was left on the
    // normal screen.
    EXPECT_NE(std::string::npos, tmux.Screen(session).find(c.shown)) << tmux.Screen(session);
  }
}

// Start-up failures reach the system log: a stand-in for the log daemon on /dev/log,
// only where no real one listens.
TEST_F(WatchEndTest, StartUpFailuresReachTheSystemLogWithTheirFileNames) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "/dev/log");
  // symlink_status does not follow links. A symbolic link at /dev/log therefore counts as present
  // but not as a socket, and the test is skipped rather than the link removed.
  if (fs::exists(fs::symlink_status("/dev/log"))) {
    int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Connecting a datagram socket succeeds only while some process has the address bound; a
    // socket file left behind refuses.
    bool live = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    if (live || !fs::is_socket(fs::symlink_status("/dev/log")))
      GTEST_SKIP() << "a system log daemon owns /dev/log";
    unlink("/dev/log");  // left by a stand-in that did not finish
  }
  int log = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (bind(log, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(log);
    GTEST_SKIP() << "cannot listen on /dev/log: " << std::strerror(errno);
  }
  // Read all the time: doors of other tests log here too, and a full queue drops lines.
  std::string lines;
  // Guards lines while the reader thread runs. After the join below the test reads it without the
  // lock.
  std::mutex linesLock;
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      pollfd entry{log, POLLIN, 0};
      // The timeout of 50 ms lets the loop look at stop again even when nobody logs.
      if (poll(&entry, 1, 50) <= 0) continue;
      char datagram[4096];
      ssize_t count = recv(log, datagram, sizeof datagram, 0);
      std::lock_guard<std::mutex> hold(linesLock);
      if (count > 0) lines.append(datagram, static_cast<size_t>(count)).append("\n");
    }
  });
  // Replaces the node file from SetUp with one whose drop file lies in a folder that does not
  // exist, which makes the start fail.
  node_.Write("DRIFT10.CFG", CrLf({"/nowhere/bbs/DOOR.SYS", "Harbor BBS", "Sam", "Sysop"}));
  {
    std::unique_ptr<PtyCall> call = Call();
    EXPECT_EQ("exit 0", Describe(call->Door().WaitForExit()));
  }
  // The result is not used: if the line never comes, the checks below fail and print what did
  // arrive.
  WaitUntil([&] {
    std::lock_guard<std::mutex> hold(linesLock);
    return lines.find("ERROR! 53") != std::string::npos;
  });
  // The order matters: the reader polls and receives on log, so it must have ended before the
  // descriptor is closed. The name is removed last, so that later runs do not find it.
  stop = true;
  reader.join();
  close(log);
  unlink("/dev/log");
  EXPECT_NE(std::string::npos, lines.find("driftdoor[")) << lines;
  // The number is facility * 8 + level: 1 * 8 + 5 = 13.
  EXPECT_NE(std::string::npos, lines.find("<13>")) << lines;  // facility user, level notice
  // The path appears in capitals although the node file has it in small letters.
  EXPECT_NE(std::string::npos, lines.find("Error reading System File!! \"/NOWHERE/BBS/DOOR.SYS\"")) << lines;
  EXPECT_NE(std::string::npos, lines.find(": no such directory")) << lines;
  EXPECT_NE(std::string::npos,
            lines.find("node file \"DRIFT10.CFG\" (" + (node_.Path() / "DRIFT10.CFG").string() + ")"))
      << lines;
}

// Connects a viewer to the socket and reads until the door has sent done() true of the
// message types so far ("SF": a state, then a frame) or closed; the types it got.
std::string ViewerMessages(const std::string& socket, int& fd,
                           const std::function<bool(const std::string&)>& done) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  // The descriptor is handed out through fd and left open on return, so the viewer stays connected
  // until the caller closes it.
  fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "";
  // A read may end in the middle of a message or bring several; the reader keeps the rest and Next
  // hands out whole messages.
  WatchMessageReader reader;
  std::string types;
  auto until = SteadyClock::now() + kDeadline;
  while (!done(types) && SteadyClock::now() < until) {
    pollfd entry{fd, POLLIN, 0};
    // The short timeout brings the loop back to its deadline check when the door sends nothing.
    if (poll(&entry, 1, 100) <= 0) continue;
    char buffer[8192];
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    reader.Feed(std::string_view(buffer, static_cast<size_t>(count)));
    char type;
    std::string payload;
    while (reader.Next(type, payload)) types += type;
  }
  return types;
}

// What a program printed on standard output and standard error together, and how it ended.
Ran RunWithErrors(const std::vector<std::string>& argv, const fs::path& directory,
                  const std::vector<std::pair<std::string, std::string>>& environment,
                  std::optional<uid_t> uid = std::nullopt) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  SpawnOptions options;
  options.argv = argv;
  options.directory = directory;
  options.environment = environment;
  options.outputFd = fds[1];
  // Both streams share one pipe, so the text holds them in the order they were written.
  options.errorFd = fds[1];
  options.uid = uid;
  // The group gets the same number as the user, so a run as 65534 does not keep the group of the
  // test.
  if (uid) options.gid = *uid;
  Process program(options);
  close(fds[1]);
  Stream out(fds[0]);
  out.WaitForEnd();
  std::optional<int> status = program.WaitForExit();
  return {status ? *status : -1, out.Received()};
}

TEST_F(WatchEndTest, ListIsAnsweredBesideSixteenViewers) {
  std::unique_ptr<PtyCall> call = Call();
  ASSERT_TRUE(AtQuestion(*call));
  // The descriptors are kept until the listing is done, because each open viewer occupies one of
  // the door's places.
  std::vector<int> viewers(kMaxWatchViewers, -1);
  for (int& fd : viewers)
    ASSERT_EQ("SF", ViewerMessages(Socket(), fd, [](const std::string& types) { return types.size() >= 2; }));
  // A seventeenth is refused, told the state first; the list takes that and answers.
  int refused = -1;
  // done is never true here, so the reading goes on until the door closes the connection. SX then
  // shows that no frame was sent and nothing followed the refusal.
  EXPECT_EQ("SX", ViewerMessages(Socket(), refused, [](const std::string&) { return false; }));
  close(refused);
  std::string listed = List();
  EXPECT_TRUE(SameListing(listed, "3\tJoe Caller\t60\tquestion\n")) << listed;
  for (int fd : viewers) close(fd);
  call->Caller().Send("n");
  EXPECT_EQ("exit 0", Describe(call->Door().WaitForExit()));
}

TEST_F(WatchEndTest, ADriftwatchLookingElsewhereSaysWhereTheDoorsRunAndWhose) {
  std::unique_ptr<PtyCall> call = Call();
  ASSERT_TRUE(AtQuestion(*call));
  // Our own user with another watch folder.
  std::string other = (node_.Path() / "other").string();
  std::string ours =
      "driftwatch: node 3 runs in " + WatchDir() + ", ours: LINTEL_WATCH_DIR=" + WatchDir() + " driftwatch\n";
  // Listing with no door in the chosen folder is no failure and exits 0; attaching to node 3 from
  // there, further down, exits 1. Both must point to the folder where the door does run.
  Ran listed = RunWithErrors({DRIFTWATCH_PATH}, node_.Path(), {{"LINTEL_WATCH_DIR", other}});
  EXPECT_EQ("exit 0", Describe(listed.status));
  EXPECT_EQ(0u, listed.output.find("driftwatch: no door runs in " + other + "\n")) << listed.output;
  EXPECT_NE(std::string::npos, listed.output.find(ours)) << listed.output;  // other tests' doors beside it
  Ran attached = RunWithErrors({DRIFTWATCH_PATH, "3"}, node_.Path(), {{"LINTEL_WATCH_DIR", other}});
  EXPECT_EQ("exit 1", Describe(attached.status));
  EXPECT_NE(std::string::npos, attached.output.find("driftwatch: no door is running here ("))
      << attached.output;
  EXPECT_NE(std::string::npos, attached.output.find(ours)) << attached.output;

  // Another user, in the watch folder of their own.
  if (geteuid() == 0) {
    chmod(node_.Path().c_str(), 0755);  // so that the folder's owner can be seen, not its sockets
    Ran nobody = RunWithErrors({DRIFTWATCH_PATH}, node_.Path(), {{"LINTEL_WATCH_DIR", other}}, 65534);
    EXPECT_EQ("exit 0", Describe(nobody.status));
    // The door was started by this test as root, so the hint has to name uid 0 as the owner of the
    // watch folder.
    EXPECT_NE(std::string::npos, nobody.output.find("driftwatch: node 3 runs in " + WatchDir() +
                                                    ", which belongs to uid 0 (root): run driftwatch as "
                                                    "that user"))
        << nobody.output;
  }
  call->Caller().Send("n");
  EXPECT_EQ("exit 0", Describe(call->Door().WaitForExit()));
}

}  // namespace

}  // namespace lintel
