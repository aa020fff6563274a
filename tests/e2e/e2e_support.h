// SPDX-License-Identifier: MIT
// Shared helpers of the end-to-end tests that run the built programs: a fresh node
// folder, programs spawned on pipes, pseudo-terminals or sockets, byte streams read with
// a deadline, TCP endpoints and a private tmux server. Every wait ends when what it
// expects has arrived or after kDeadline, never after a fixed time.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lintel {

namespace e2e {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(20);

/// The thought the node folder starts with, as DRIFT.DAT holds it.
constexpr std::string_view kOldThought = "Old Author\r\nold line one\r\nold line two\r\n";

/// Lines joined, each ended by CR LF.
std::string CrLf(const std::vector<std::string>& lines);
/// A file's lines; each must end in CR LF (a line without it is returned with a "<no CR LF>" mark).
std::vector<std::string> SplitCrLf(const std::string& content);
/// Whether a program is on PATH.
bool HaveProgram(const std::string& name);
/// Minutes since midnight of the local clock, as the door counts them.
int MinutesNow();
/// Whether driftwatch's listing (node, caller, minutes left, stage per line) is the one
/// expected, but for minutes left that may be one less: the clock's minute may turn
/// between a door's start and the listing.
bool SameListing(const std::string& listed, const std::string& expected);

/// A temporary node folder with DRIFT.DAT holding kOldThought; removed with its files.
class NodeFolder {
 public:
  NodeFolder();
  ~NodeFolder();
  NodeFolder(const NodeFolder&) = delete;
  NodeFolder& operator=(const NodeFolder&) = delete;

  const fs::path& Path() const { return path_; }
  void Write(const std::string& name, std::string_view content) const;
  std::string Read(const std::string& name) const;
  std::vector<std::string> Lines(const std::string& name) const { return SplitCrLf(Read(name)); }
  /// The names of the files in the folder, sorted.
  std::vector<std::string> Names() const;
  /// DRIFT10.CFG naming this drop file, BBS "Harbor Light", sysop Milo Tremaine.
  void WriteNodeConfig(const std::string& dropFile) const;

 private:
  fs::path path_;
};

/// The 32 lines of an SFDOORS.DAT for Ada Lovelace on COM1 at 2400 with 45 minutes left;
/// ansi gives line 10 ("TRUE" or "FALSE").
std::vector<std::string> SfdoorsLines(bool ansi);

/// How to start a program: argv[0] is the path; fds of -1 are /dev/null.
struct SpawnOptions {
  std::vector<std::string> argv;
  fs::path directory;
  std::vector<std::pair<std::string, std::string>> environment;  // set in the child
  int inputFd = -1, outputFd = -1, errorFd = -1;
  /// Made the controlling terminal of the child's new session, as a BBS does; -1 for none.
  int controllingTerminal = -1;
  /// Further descriptors the child inherits (up to 8): {descriptor here, number in the child (3..99)}.
  std::vector<std::pair<int, int>> inherited;
  /// The user the child runs as (a second account beside the BBS's); unset: ours.
  std::optional<uid_t> uid;
  gid_t gid = 0;
};

/// A spawned program in its own session; killed in the destructor when still running.
class Process {
 public:
  explicit Process(const SpawnOptions& options);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return pid_; }
  /// The wait status, or nothing when the program is still running at the deadline.
  std::optional<int> WaitForExit(std::chrono::seconds deadline = kDeadline);
  void Signal(int signal) const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

/// "exit 0", "exit 3", "signal 9" or "running" for a wait status.
std::string Describe(const std::optional<int>& status);

/// What a peer receives on a descriptor (a pty master, a socket, a pipe), read with a deadline.
class Stream {
 public:
  explicit Stream(int fd = -1) : fd_(fd) {}
  ~Stream() { Close(); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  int Fd() const { return fd_; }
  /// Reads until bytes appear after the last match; false at the deadline or the end.
  bool WaitFor(std::string_view bytes, std::chrono::seconds deadline = kDeadline);
  /// Reads until the other side has gone (end of file, EIO); false at the deadline.
  bool WaitForEnd(std::chrono::seconds deadline = kDeadline);
  /// Everything received so far, and what came after the last match.
  const std::string& Received() const { return received_; }
  std::string SinceLastMatch() const { return received_.substr(matchedUpTo_); }
  /// Where the last match ended, in Received().
  size_t MatchedUpTo() const { return matchedUpTo_; }
  void Send(std::string_view bytes) const;
  void Close();
  /// Starts over on another descriptor, which the stream then owns.
  void Adopt(int fd) {
    Close();
    fd_ = fd;
    ended_ = false;
    received_.clear();
    matchedUpTo_ = 0;
  }

 private:
  bool ReadSome(SteadyClock::time_point deadline);
  int fd_;
  bool ended_ = false;
  std::string received_;
  size_t matchedUpTo_ = 0;
};

/// A pseudo-terminal of 80 x 25; both ends closed in the destructor.
struct PtyPair {
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;
  /// Hands the master over (to a Stream) so that the pair no longer closes it.
  int TakeMaster();
  void CloseSlave();
  int master = -1, slave = -1;
  std::string slavePath;
};

/// What `stty -a` shows for the terminal on fd (a pty master shows its slave's settings).
std::string TerminalSettings(int fd);

/// A caller's visit that leaves a thought: answers the ANSI request, says "y" at the
/// question and types the two lines, each when its prompt has come; failure names the
/// screen that did not come.
testing::AssertionResult LeaveThought(Stream& caller, const std::string& line1, const std::string& line2);

/// driftdoor's argv with these arguments.
std::vector<std::string> DoorArgv(const std::vector<std::string>& arguments);

/// The door started as a BBS starts it for a caller on a terminal line: the slave of a
/// pseudo-terminal as standard input, output and error and as controlling terminal, in
/// the node folder; the caller on the master.
class PtyCall {
 public:
  /// errorsApart: standard error on a pipe of its own instead of the caller's line.
  /// asUser: run the door as this user (and group), as SpawnOptions::uid.
  /// program: another door than driftdoor.
  PtyCall(const NodeFolder& node, const std::vector<std::string>& arguments,
          const std::vector<std::pair<std::string, std::string>>& environment = {}, bool errorsApart = false,
          std::optional<std::pair<uid_t, gid_t>> asUser = std::nullopt, const std::string& program = {});
  Stream& Caller() { return caller_; }
  Process& Door() { return *door_; }
  /// The caller hangs up: the master is closed.
  void HangUp() { caller_.Close(); }
  /// With errorsApart, what the door wrote on standard error, once it has ended.
  std::string ErrorOutput();
  /// The caller's terminal as `stty -a` showed it before the door started.
  const std::string& SettingsAtStart() const { return settingsAtStart_; }

 private:
  PtyPair pty_;
  std::string settingsAtStart_;
  Stream caller_, errors_;
  std::unique_ptr<Process> door_;
};

/// The door with a caller on a TCP connection, as inetd hands one over: the accepted
/// socket as standard input and output, standard error on a pipe of its own.
class SocketCall {
 public:
  SocketCall(const NodeFolder& node, const std::vector<std::string>& arguments,
             const std::vector<std::pair<std::string, std::string>>& environment = {});
  /// False when the connection could not be set up.
  bool Connected() const { return caller_.Fd() >= 0 && door_ != nullptr; }
  Stream& Caller() { return caller_; }
  Process& Door() { return *door_; }
  /// What the door wrote on standard error, once it has ended.
  std::string ErrorOutput();
  void HangUp() { caller_.Close(); }

 private:
  Stream caller_, errors_;
  std::unique_ptr<Process> door_;
};

/// A listening TCP socket on 127.0.0.1 at a port of the system's choice.
int ListenTcp(int& port);
/// A port that was free a moment ago (for a program that listens by itself).
int FreeTcpPort();
/// Connects to 127.0.0.1:port, retrying until someone listens or the deadline passes; -1 then.
int ConnectTcp(int port, std::chrono::seconds deadline = kDeadline);
/// Accepts one connection within the deadline; -1 when none came.
int AcceptTcp(int listener, std::chrono::seconds deadline = kDeadline);

/// A tmux server of our own (-L name, no configuration file), killed in the destructor.
class TmuxServer {
 public:
  explicit TmuxServer(const std::string& prefix);
  ~TmuxServer();
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  /// Runs tmux with these arguments; what it printed on standard output.
  std::string Run(std::vector<std::string> arguments) const;
  /// A detached 80x25 session running command (through the shell), status line off;
  /// false when the pane did not come up at that size.
  bool NewSession(const std::string& name, const fs::path& directory, const std::string& command) const;
  /// The pane's rows, index 1 for the first row; with escapes when colours are wanted.
  std::vector<std::string> Rows(const std::string& target, bool escapes = false) const;
  /// The pane's rows joined, each ended by "\n" (what WaitFor looks at).
  std::string Screen(const std::string& target) const;
  /// Polls the pane until done(the rows joined by "\n") holds; false at the deadline.
  bool WaitFor(const std::string& target, const std::function<bool(const std::string&)>& done) const;
  bool WaitForText(const std::string& target, const std::string& text) const;
  /// Types the text literally, then Enter when asked.
  void Type(const std::string& target, const std::string& text, bool enter = false) const;
  /// Presses one key by its tmux name (Enter, Escape, Up, F5 ...).
  void Press(const std::string& target, const std::string& key) const;

 private:
  std::string name_;
};

/// Standard error without the door's trace lines ("Mon dd hh:mm:ss driftdoor[pid]: ..."),
/// which go there when no system log listens and standard error is not the caller's line.
std::string WithoutTraceLines(const std::string& errors);

/// A text quoted for /bin/sh.
std::string ShellQuoted(const std::string& text);

}  // namespace e2e

}  // namespace lintel
