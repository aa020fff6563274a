// SPDX-License-Identifier: MIT
// The sysop's shell runs as a child on the sysop's terminal with the signal dispositions
// a shell expects; the door leaves the terminal's SIGINT and SIGQUIT to it while it
// waits, as system(3) does, so a Ctrl-C in the shell does not end the session.
#include "platform/posix_system.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/console_terminal.h"
#include "platform/failure.h"
#include "platform/fd_guard.h"
#include "platform/hangup_signals.h"

extern char** environ;

namespace lintel {

namespace {
// Runs the hook when the scope ends, exceptions included.
class Finally {
 public:
  explicit Finally(const std::function<void()>& hook) : hook_(hook) {}
  ~Finally() {
    if (hook_) hook_();
  }
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  const std::function<void()>& hook_;
};

// Spawns program with argv[0] only, the terminal as its standard streams, every signal
// at its default and none blocked. Returns the child's pid or throws.
pid_t SpawnOnTerminal(const std::string& program, int terminal) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    posix_spawn_file_actions_adddup2(&actions, terminal, stream);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Nothing else of the door's: a shell, or a job left running from it, must never hold
  // the caller's line open.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  sigset_t all, none;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string argv0 = program;
  char* argv[] = {argv0.data(), nullptr};
  pid_t pid = -1;
  int error = program.find('/') == std::string::npos
                  ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ)
                  : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) throw RuntimeFailure(ErrorNumberFromErrno(error), "shell", program, std::strerror(error));
  return pid;
}
}  // namespace

PosixSystem::PosixSystem(EnvironmentLookup environment, int sysopTerminal, std::function<void()> beforeShell,
                         std::function<void()> afterShell, std::function<void()> bell)
    : environment_(std::move(environment)),
      sysopTerminal_(sysopTerminal),
      beforeShell_(std::move(beforeShell)),
      afterShell_(std::move(afterShell)),
      bell_(std::move(bell)) {}

void PosixSystem::GetDosVersion(int& major, int& minor) {
  major = 7;
  minor = 10;
}

std::optional<std::string> PosixSystem::GetEnv(std::string_view name) const {
  if (!environment_) return std::nullopt;
  return environment_(name);
}

std::string PosixSystem::CommandInterpreter() const {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    std::optional<std::string> value = GetEnv(name);
    if (value && !value->empty()) return *value;
  }
  return "/bin/sh";
}

void PosixSystem::RunCommandInterpreter() {
  std::string program = CommandInterpreter();
  if (sysopTerminal_ < 0)
    throw RuntimeFailure(kErrorDeviceUnavailable, "shell", program, "no sysop terminal");
  if (beforeShell_) beforeShell_();
  Finally takeBack(afterShell_);
  TerminalInterruptsApart quiet;
  pid_t pid = SpawnOnTerminal(program, sysopTerminal_);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) break;  // ECHILD: reaped elsewhere; nothing left to wait for
  }
}

void PosixSystem::Bell() {
  if (bell_) {
    bell_();
  } else if (sysopTerminal_ >= 0) {
    ssize_t ignored = write(sysopTerminal_, "\a", 1);
    (void)ignored;  // a bell that cannot ring is no failure
  }
}

// Our own client of the log socket rather than syslog(3), whose send blocks while the
// daemon's queue is full: a trace line is dropped then, the door never waits for it.
// Where no log daemon listens (many containers), the line goes to the file LINTEL_TRACE
// names, else to standard error when that is neither standard input nor output (under a
// BBS those are the caller's line, or the sysop's screen in a local run).
void PosixSystem::WriteSystemLog(const std::string& line) {
  int& logFd = logFd_;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  logSocketPath_.copy(address.sun_path, sizeof address.sun_path - 1);
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
  std::string tagged = std::string(stamp) + " driftdoor[" + std::to_string(getpid()) + "]: " + line;
  std::string message = "<" + std::to_string(LOG_USER | LOG_NOTICE) + ">" + tagged;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (logFd < 0) {
      logFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (logFd >= 0 && connect(logFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(logFd);
        logFd = -1;
      }
      if (logFd < 0) break;  // no log daemon
    }
    if (send(logFd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0 || errno == EAGAIN)
      return;
    close(logFd);  // the daemon restarted: connect again once
    logFd = -1;
  }
  std::string trace = tagged + "\n";
  std::optional<std::string> file = environment_ ? environment_("LINTEL_TRACE") : std::nullopt;
  if (file && !file->empty()) {
    FdGuard fd(open(file->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    if (fd.get() >= 0) {
      ssize_t ignored = write(fd.get(), trace.data(), trace.size());  // one write: whole lines
      (void)ignored;
    }
  } else if (fcntl(STDERR_FILENO, F_GETFD) >= 0 && !SameOpenDevice(STDERR_FILENO, STDIN_FILENO) &&
             !SameOpenDevice(STDERR_FILENO, STDOUT_FILENO)) {
    ssize_t ignored = write(STDERR_FILENO, trace.data(), trace.size());
    (void)ignored;
  }
}

}  // namespace lintel
