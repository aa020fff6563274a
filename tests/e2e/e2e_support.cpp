// SPDX-License-Identifier: MIT
// Helpers of the end-to-end tests: processes, streams, pseudo-terminals, TCP and tmux.
#include "e2e/e2e_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace lintel {

namespace e2e {

namespace {

// Poll reads a negative timeout as "wait for ever", so a deadline already passed gives 0: poll
// then looks once and returns. The cast cuts fractions off: 0.9 ms left also gives 0.
int MillisecondsLeft(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// In the child, between fork and exec: only async-signal-safe calls and plain memory.
[[noreturn]] void StartChild(const SpawnOptions& options, char* const* argv, int nullFd) {
  // The new session is also a new process group, numbered like the child, which ~Process kills as
  // a whole. TIOCSCTTY below works only for a session leader that has no controlling terminal yet.
  setsid();
  int fds[3] = {options.inputFd, options.outputFd, options.errorFd};
  // Moved above 2 first, so that dup2 into 0..2 never overwrites a descriptor still needed.
  for (int& fd : fds) fd = fcntl(fd < 0 ? nullFd : fd, F_DUPFD, 10);
  // No allocation after fork: at most eight inherited descriptors, parked above 99 first.
  int parked[8];
  size_t inherited = std::min<size_t>(options.inherited.size(), 8);
  // Parking all of them before the first dup2 lets a target number equal another entry's source:
  // with {5, 6} and {6, 5} both still arrive, since the copies sit at 100 or above.
  for (size_t i = 0; i < inherited; ++i) parked[i] = fcntl(options.inherited[i].first, F_DUPFD, 100);
  for (int i = 0; i < 3; ++i) dup2(fds[i], i);
  // Done before the inherited descriptors are placed and the rest closed, because either step may
  // take away the number controllingTerminal refers to.
  if (options.controllingTerminal >= 0) ioctl(options.controllingTerminal, TIOCSCTTY, 0);
  for (size_t i = 0; i < inherited; ++i)
    dup2(parked[i], options.inherited[i].second);  // without close-on-exec
  // Closes the parked and moved copies along with whatever the test process had open. A pipe or
  // pty end left open here would keep its reader from seeing the end of the stream.
  for (int fd = 3; fd < 1024; ++fd) {
    bool kept = false;
    for (size_t i = 0; i < inherited; ++i) kept = kept || fd == options.inherited[i].second;
    if (!kept) close(fd);
  }
  // Groups go first and the user last: once setuid has given up root, the process may no longer
  // change its groups. A failure shows up as "exit 121" in Describe.
  if (options.uid && (setgroups(0, nullptr) != 0 || setgid(options.gid) != 0 || setuid(*options.uid) != 0))
    _exit(121);
  // Entered after the change of user, so that user needs access to the directory; otherwise the
  // child ends with status 120.
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(120);
  // An ignored signal stays ignored across exec, so a test process that ignores SIGPIPE would
  // otherwise pass that on to the program.
  signal(SIGPIPE, SIG_DFL);
  // Does no PATH search, hence argv[0] must be a path. It returns only on failure, and 127 is what
  // a shell reports for a command it can't find.
  execv(argv[0], argv);
  _exit(127);
}

}  // namespace

// {"a", "b"} becomes "a\r\nb\r\n"; no lines give an empty string, not a lone CR LF.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  return joined;
}

// Undoes CrLf: "a\r\nb\r\n" gives {"a", "b"}, and empty content gives no lines. "a\r\nb" gives
// {"a", "b<no CR LF>"}, so a comparison fails visibly when the last line end is missing.
std::vector<std::string> SplitCrLf(const std::string& content) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < content.size()) {
    size_t end = content.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(content.substr(at) + "<no CR LF>");
      break;
    }
    lines.push_back(content.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

bool HaveProgram(const std::string& name) {
  // "command -v" is built into the shell, so the lookup needs no further tool; its status is 0
  // when the name resolves.
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

namespace {
// getline yields nothing after a final separator: "a\nb\n" and "a\nb" both give {"a", "b"}, while
// an empty part in the middle is kept.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}
}  // namespace

bool SameListing(const std::string& listed, const std::string& expected) {
  std::vector<std::string> got = Split(listed, '\n'), want = Split(expected, '\n');
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i) {
    std::vector<std::string> a = Split(got[i], '\t'), b = Split(want[i], '\t');
    // Both lines need exactly four fields. Split drops an empty last field, so a line ending in a
    // tab has three and never matches, not even itself.
    if (a.size() != 4 || b.size() != 4 || a[0] != b[0] || a[1] != b[1] || a[3] != b[3]) return false;
    // Expected minus listed: with 45 expected, 45 and 44 pass, while 46 gives -1 and 43 gives 2,
    // and both fail.
    int lost = std::atoi(b[2].c_str()) - std::atoi(a[2].c_str());
    if (lost != 0 && lost != 1) return false;
  }
  return true;
}

int MinutesNow() {
  std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  // Ranges from 0 to 1439; 13:05 gives 785. The count starts again at 0 at midnight.
  return local.tm_hour * 60 + local.tm_min;
}

NodeFolder::NodeFolder() {
  // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char name[] = "/tmp/drift_e2e_XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
  Write("DRIFT.DAT", kOldThought);
}

NodeFolder::~NodeFolder() {
  std::error_code ignored;
  // The error_code overload reports a failed removal instead of throwing, which matters because an
  // exception leaving a destructor ends the process.
  fs::remove_all(path_, ignored);
}

void NodeFolder::Write(const std::string& name, std::string_view content) const {
  // Replaces existing content. The name may lead into a subfolder, but that folder must already
  // exist, since ofstream creates none.
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A file that can't be opened reads as "", the same as an empty one; a test that must tell them
// apart has to check for existence.
std::string NodeFolder::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> NodeFolder::Names() const {
  std::vector<std::string> names;
  // Looks at this folder only, without descending, and lists subfolders by name too. The
  // iterator's order is unspecified, so the sort is what makes results comparable.
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void NodeFolder::WriteNodeConfig(const std::string& dropFile) const {
  Write("DRIFT10.CFG", CrLf({dropFile, "Harbor Light", "Milo", "Tremaine"}));
}

std::vector<std::string> SfdoorsLines(bool ansi) {
  // Two lines of the file per source row, the odd-numbered one on the left: line n is element n -
  // 1, so ansi lands in element 9. Fillers such as "l17" carry their own line number, which makes
  // a shifted line easy to spot.
  return {"7",        "Ada Lovelace",
          "secret",   "Ada",
          "2400",     "1",
          "45",       "0",
          "kept9",    ansi ? "TRUE" : "FALSE",
          "50",       "3",
          "4",        "60",
          "34500",    "16",
          "l17",      "l18",
          "l19",      "l20",
          "TRUE",     "l22",
          "l23",      "1",
          "25",       "26",
          "1000",     "28",
          "29",       "30",
          "555-1212", "Dayton, OH"};
}

Process::Process(const SpawnOptions& options) {
  // execv wants pointers to writable characters. They point into this copy, which must neither
  // change nor go away before the fork.
  std::vector<std::string> arguments = options.argv;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The environment is set in the parent around fork: setenv is not safe in the child.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const auto& [name, value] : options.environment) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied because the setenv that follows may invalidate the pointer from
    // getenv. An unset variable is kept as nullopt, so that it is later removed instead of left
    // empty.
    saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
  // Opened for reading and writing, so one descriptor can stand in for input as well as output. It
  // is opened before the fork and closed in the parent afterwards.
  int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_ = fork();
  if (pid_ == 0) StartChild(options, argv.data(), nullFd);
  close(nullFd);
  // The child already has its own copy of the environment, so restoring here doesn't affect it.
  for (const auto& [name, value] : saved) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

Process::~Process() {
  // After a failed fork pid_ is -1, and kill(-1, ...) would signal every process we may reach.
  // Once the status has been collected, the number may belong to another process.
  if (pid_ > 0 && !status_) {
    kill(-pid_, SIGKILL);  // the whole process group: socat's children too
    // Reaches a child that has not yet got to setsid, when no group of that number exists. The
    // waitpid below then collects it, so no zombie stays behind.
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

std::optional<int> Process::WaitForExit(std::chrono::seconds deadline) {
  // A process can be waited for only once, so later calls answer from the stored status. It is the
  // raw wait status, not the exit code: exit 3 is stored as 768, which Describe turns into "exit
  // 3".
  if (status_ || pid_ <= 0) return status_;
  auto until = SteadyClock::now() + deadline;
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      status_ = status;
      return status_;
    }
    if (got < 0 && errno != EINTR) return std::nullopt;
    if (SteadyClock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Process::Signal(int signal) const {
  if (pid_ > 0 && !status_) kill(pid_, signal);
}

std::string Describe(const std::optional<int>& status) {
  if (!status) return "running";
  if (WIFEXITED(*status)) return "exit " + std::to_string(WEXITSTATUS(*status));
  if (WIFSIGNALED(*status)) return "signal " + std::to_string(WTERMSIG(*status));
  return "status " + std::to_string(*status);
}

// True means "go on", not that bytes have come: an interrupted call also returns true. False
// covers a closed descriptor, the deadline, an error and the end of the stream; ended_ tells the
// end apart from the others.
bool Stream::ReadSome(SteadyClock::time_point deadline) {
  if (fd_ < 0 || ended_) return false;
  pollfd ready = {fd_, POLLIN, 0};
  int got = poll(&ready, 1, MillisecondsLeft(deadline));
  if (got < 0 && errno == EINTR) return true;
  if (got <= 0) return false;
  char buffer[4096];
  ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) {  // end of file, or EIO from a pty master whose slaves are all closed
    ended_ = true;
    return false;
  }
  received_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool Stream::WaitFor(std::string_view bytes, std::chrono::seconds deadline) {
  auto until = SteadyClock::now() + deadline;
  for (;;) {
    // Searches what is already received before reading more, and always from the last match, since
    // the bytes may be split over two reads. With "abcabc" received, two waits for "abc" succeed,
    // at 3 and at 6, and a third has to read.
    size_t found = received_.find(bytes, matchedUpTo_);
    if (found != std::string::npos) {
      matchedUpTo_ = found + bytes.size();
      return true;
    }
    if (!ReadSome(until)) return false;
  }
}

bool Stream::WaitForEnd(std::chrono::seconds deadline) {
  auto until = SteadyClock::now() + deadline;
  // Leaves the match position alone, so SinceLastMatch still gives everything after the last
  // WaitFor. On a closed stream it returns at once.
  while (ReadSome(until)) {
  }
  return ended_;
}

void Stream::Send(std::string_view bytes) const {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an error, where SIGPIPE would end the test process.
    // Only sockets accept send, so ptys fall through to write.
    ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Gives up without telling the caller; a test notices when the reply it waits for doesn't
    // come.
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Can be called repeatedly. Received text is kept, so it can still be examined after a hang-up.
void Stream::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

PtyPair::PtyPair() {
  // Rows come before columns in winsize; the last two are pixel sizes, left at 0.
  struct winsize size = {25, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  // Keeps both ends out of other programs the test runs. A stray copy of the slave would hold back
  // the end of file on the master, and one of the master would hold back the hang-up.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  char name[64];
  if (ttyname_r(slave, name, sizeof name) == 0) slavePath = name;
}

PtyPair::~PtyPair() {
  CloseSlave();
  if (master >= 0) close(master);
}

// With master at -1 the destructor leaves the descriptor alone; from here on the taker must close
// it.
int PtyPair::TakeMaster() {
  int fd = master;
  master = -1;
  return fd;
}

void PtyPair::CloseSlave() {
  if (slave >= 0) close(slave);
  slave = -1;
}

testing::AssertionResult LeaveThought(Stream& caller, const std::string& line1, const std::string& line2) {
  // Steps with an empty answer only wait. The prompt "|\x1b[0m" is the same for both lines, so
  // each is preceded by a wait for its own heading: WaitFor moves forward only, which ties the
  // prompt to the right line. The first answer is a cursor position report, and "\r" is what the
  // Enter key sends.
  const std::pair<std::string_view, std::string> kSteps[] = {
      {" \x1b[6n", "\x1b[1;1R"},
      {" Do You Want To leave A Thought [Y/N] ",
       "y"},  // either character set; nothing purges input after the request
      {"Enter Line 1", ""},
      {"|\x1b[0m", line1 + "\r"},
      {"Enter Line 2", ""},
      {"|\x1b[0m", line2 + "\r"},
      {"Your Message Is Being Saved!", ""},
  };
  for (const auto& [awaited, answer] : kSteps) {
    if (!caller.WaitFor(awaited))
      return testing::AssertionFailure() << "no " << testing::PrintToString(std::string(awaited)) << " in "
                                         << testing::PrintToString(caller.Received());
    if (!answer.empty()) caller.Send(answer);
  }
  return testing::AssertionSuccess();
}

std::vector<std::string> DoorArgv(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {DRIFTDOOR_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

PtyCall::PtyCall(const NodeFolder& node, const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& environment, bool errorsApart,
                 std::optional<std::pair<uid_t, gid_t>> asUser, const std::string& program) {
  int errors[2] = {-1, -1};
  if (errorsApart && pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // Must come before the door starts, as the door may change the terminal. The slave is still open
  // at this point.
  settingsAtStart_ = TerminalSettings(pty_.master);
  SpawnOptions options;
  options.argv = DoorArgv(arguments);
  if (!program.empty()) options.argv[0] = program;
  options.directory = node.Path();
  options.environment = environment;
  options.inputFd = options.outputFd = options.errorFd = pty_.slave;
  if (errorsApart) options.errorFd = errors[1];
  options.controllingTerminal = pty_.slave;
  if (asUser) {
    options.uid = asUser->first;
    options.gid = asUser->second;
  }
  door_ = std::make_unique<Process>(options);
  pty_.CloseSlave();  // the door holds the only slave: its end is the master's end of file
  caller_.Adopt(pty_.TakeMaster());
  if (errorsApart) {
    // While the test holds a write end, the pipe never ends and ErrorOutput would wait for its
    // whole deadline.
    close(errors[1]);
    errors_.Adopt(errors[0]);
  }
}

std::string TerminalSettings(int fd) {
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) return "pipe failed";
  SpawnOptions options;
  options.argv = {"/bin/sh", "-c", "exec stty -a"};
  options.inputFd = fd;
  options.outputFd = output[1];
  // stty examines its standard input, which is why fd is passed there. Our write end is closed
  // before reading, so the output ends when stty does.
  Process stty(options);
  close(output[1]);
  Stream shown(output[0]);
  shown.WaitForEnd();
  stty.WaitForExit();
  return shown.Received();
}

std::string PtyCall::ErrorOutput() {
  // Waits up to kDeadline for each holder of the pipe to go, the door's own children included.
  // Without errorsApart there is no descriptor, and the result is empty at once.
  errors_.WaitForEnd();
  return errors_.Received();
}

SocketCall::SocketCall(const NodeFolder& node, const std::vector<std::string>& arguments,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
  int port = 0;
  int listener = ListenTcp(port);
  // On this and the later early return door_ stays null, so a test must check Connected before it
  // uses Door.
  if (listener < 0) return;
  // Connecting before accepting works in a single thread: the kernel completes the connection from
  // the listen queue.
  caller_.Adopt(ConnectTcp(port));
  int accepted = AcceptTcp(listener);
  close(listener);
  int errors[2];
  if (accepted < 0 || pipe2(errors, O_CLOEXEC) != 0) {
    if (accepted >= 0) close(accepted);
    return;
  }
  SpawnOptions options;
  options.argv = DoorArgv(arguments);
  options.directory = node.Path();
  options.environment = environment;
  options.inputFd = options.outputFd = accepted;
  options.errorFd = errors[1];
  door_ = std::make_unique<Process>(options);
  // The test must not keep the door's end: the caller sees the connection end only when its last
  // descriptor is closed.
  close(accepted);
  close(errors[1]);
  errors_.Adopt(errors[0]);
}

std::string SocketCall::ErrorOutput() {
  errors_.WaitForEnd();
  return errors_.Received();
}

int ListenTcp(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in address is still 0, which lets the system pick one; getsockname then reads back
  // the choice. On failure port is left as it was.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

int FreeTcpPort() {
  // Stays 0 when no socket could be set up.
  int port = 0;
  int fd = ListenTcp(port);
  if (fd >= 0) close(fd);
  return port;
}

int ConnectTcp(int port, std::chrono::seconds deadline) {
  auto until = SteadyClock::now() + deadline;
  for (;;) {
    // Each attempt takes a new socket, because the state of one whose connect failed is not
    // specified. The deadline is checked after the attempt, so at least one is made.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    if (SteadyClock::now() >= until) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int AcceptTcp(int listener, std::chrono::seconds deadline) {
  pollfd ready = {listener, POLLIN, 0};
  // accept has no time limit of its own, so poll does the waiting.
  if (poll(&ready, 1, MillisecondsLeft(SteadyClock::now() + deadline)) <= 0) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'. An empty text becomes '', still one
  // argument.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

namespace {
// Each server gets a socket of its own: a name used again right after kill-server can
// reach the old server while it is still going away, and the new session is lost.
std::atomic<unsigned> tmuxServers{0};
}  // namespace

TmuxServer::TmuxServer(const std::string& prefix)
    : name_(prefix + std::to_string(getpid()) + "-" + std::to_string(tmuxServers++)) {}

TmuxServer::~TmuxServer() { Run({"kill-server"}); }

std::string TmuxServer::Run(std::vector<std::string> arguments) const {
  // env finds tmux on PATH, which execv would not do. Standard error goes to /dev/null, so a
  // failed command usually shows only as empty output.
  arguments.insert(arguments.begin(), {"/usr/bin/env", "tmux", "-L", name_, "-f", "/dev/null"});
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) return "";
  SpawnOptions options;
  options.argv = arguments;
  options.outputFd = output[1];
  options.environment = {{"LANG", "C.UTF-8"}};
  std::string printed;
  {
    // tmux refuses to nest inside a tmux session of the one running the tests.
    const char* outer = std::getenv("TMUX");
    // Copied before unsetenv, which may invalidate the pointer. SpawnOptions can set variables but
    // not remove them, so the removal happens here, around the fork.
    std::string saved = outer != nullptr ? outer : "";
    if (outer != nullptr) unsetenv("TMUX");
    Process tmux(options);
    if (outer != nullptr) setenv("TMUX", saved.c_str(), 1);
    close(output[1]);
    Stream out(output[0]);
    out.WaitForEnd();
    printed = out.Received();
    tmux.WaitForExit();
  }
  return printed;
}

bool TmuxServer::NewSession(const std::string& name, const fs::path& directory,
                            const std::string& command) const {
  // The lone ";" argument separates two tmux commands sent in one call. The status line would take
  // one of the 25 rows, so the pane reaches 80x25 only with it off.
  Run({"new-session", "-d", "-x", "80", "-y", "25", "-s", name, "-c", directory.string(), command, ";",
       "set-option", "-g", "status", "off"});
  auto until = SteadyClock::now() + kDeadline;
  auto retry = SteadyClock::now() + std::chrono::seconds(2);
  while (SteadyClock::now() < until) {
    std::string size = Run({"display-message", "-p", "-t", name, "#{pane_width}x#{pane_height}"});
    // Another size means that the session exists and is still settling, so it is only polled
    // again. Empty output means no pane answered, and the command is started afresh; it must
    // therefore run long enough to be seen here.
    if (size == "80x25\n") return true;
    // A server too busy to start when asked (a loaded machine) is asked again.
    if (size.empty() && SteadyClock::now() >= retry) {
      Run({"new-session", "-d", "-x", "80", "-y", "25", "-s", name, "-c", directory.string(), command, ";",
           "set-option", "-g", "status", "off"});
      retry = SteadyClock::now() + std::chrono::seconds(2);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::vector<std::string> TmuxServer::Rows(const std::string& target, bool escapes) const {
  std::vector<std::string> arguments = {"capture-pane", "-p", "-t", target};
  if (escapes) arguments.push_back("-e");
  // The empty element 0 makes rows[1] the top row. The resize to 26 guarantees that rows[1] to
  // rows[25] exist, however many lines tmux printed.
  std::vector<std::string> rows(1);
  std::istringstream in(Run(arguments));
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  rows.resize(26);
  return rows;
}

std::string TmuxServer::Screen(const std::string& target) const {
  std::string screen;
  // Element 0 is included, so the text starts with an empty line.
  for (const std::string& row : Rows(target)) screen += row + "\n";
  return screen;
}

bool TmuxServer::WaitFor(const std::string& target,
                         const std::function<bool(const std::string&)>& done) const {
  auto until = SteadyClock::now() + kDeadline;
  for (;;) {
    // Checked before the deadline, so done runs at least once, each time on a fresh capture.
    if (done(Screen(target))) return true;
    if (SteadyClock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool TmuxServer::WaitForText(const std::string& target, const std::string& text) const {
  // Looks at the whole screen, with no memory of earlier matches: text still showing from a
  // previous step matches at once. Text that wraps onto the next row is not found, because a "\n"
  // stands between the rows.
  return WaitFor(target, [&](const std::string& screen) { return screen.find(text) != std::string::npos; });
}

void TmuxServer::Type(const std::string& target, const std::string& text, bool enter) const {
  // With -l the word "Enter" would be typed as five letters, so the key itself needs a second call
  // without it.
  if (!text.empty()) Run({"send-keys", "-t", target, "-l", text});
  if (enter) Run({"send-keys", "-t", target, "Enter"});
}

void TmuxServer::Press(const std::string& target, const std::string& key) const {
  Run({"send-keys", "-t", target, key});
}

std::string WithoutTraceLines(const std::string& errors) {
  // Static, so the pattern is compiled once. regex_match needs the whole line to fit, so a line
  // that merely mentions driftdoor[42]: further in is kept.
  static const std::regex trace(R"(^[A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d driftdoor\[\d+\]: .*$)");
  std::string kept;
  size_t start = 0;
  while (start < errors.size()) {
    size_t end = errors.find('\n', start);
    std::string line = errors.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The newline goes with its line, and a last line without one is kept without one, so text
    // free of trace lines comes back unchanged.
    if (!std::regex_match(line, trace)) kept += line + (end == std::string::npos ? "" : "\n");
    start = end == std::string::npos ? errors.size() : end + 1;
  }
  return kept;
}

}  // namespace e2e

}  // namespace lintel
