// Raw mode and the emergency restore. The saved modes live in a small static table,
// not in the object, so that a signal handler can reach them; a slot is filled before
// it is marked in use and unmarked before it is reused. Handlers are installed only
// for signals still at their default action: a signal ignored by whoever started the
// door stays ignored, and anyone else's handler stays theirs.
#include "platform/raw_terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <termios.h>
#include <unistd.h>

namespace {

struct SavedModes {
  volatile sig_atomic_t used = 0;
  int fd = -1;
  termios modes{};
};

constexpr int kSlots = 4;
SavedModes savedModes[kSlots];
volatile sig_atomic_t screenFd = -1;
// The watch socket's path, removed on the way out; unlinkPathSet says it is complete.
char unlinkPath[256];
volatile sig_atomic_t unlinkPathSet = 0;

constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGINT, SIGQUIT};

int SetModes(int fd, const termios& modes) {
  int result;
  do {
    result = tcsetattr(fd, TCSANOW, &modes);  // not TCSADRAIN: a stuck terminal must not hang us
  } while (result != 0 && errno == EINTR);
  return result;
}

void OnFatalSignal(int signalNumber) {
  EmergencyTerminalRestore();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signalNumber, &fallback, nullptr);
  raise(signalNumber);  // delivered on return, with the default action
}

void InstallEmergencyRestore() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(EmergencyTerminalRestore);
  for (int signalNumber : kFatalSignals) {
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
    struct sigaction ours {};
    ours.sa_handler = OnFatalSignal;
    sigemptyset(&ours.sa_mask);
    for (int other : kFatalSignals) sigaddset(&ours.sa_mask, other);
    sigaction(signalNumber, &ours, nullptr);
  }
}

}  // namespace

bool RawTerminal::Start(int fd) {
  if (slot_ >= 0) return true;
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) return false;
  int slot = 0;
  while (slot < kSlots && savedModes[slot].used) ++slot;
  if (slot == kSlots) return false;
  InstallEmergencyRestore();
  savedModes[slot].fd = fd;
  savedModes[slot].modes = modes;
  savedModes[slot].used = 1;

  termios raw = modes;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | INPCK);
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // One byte at least per read: poll() says when, and a read of 0 then means the end.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (SetModes(fd, raw) != 0) {
    savedModes[slot].used = 0;
    return false;
  }
  slot_ = slot;
  return true;
}

void RawTerminal::Stop() {
  if (slot_ < 0) return;
  SavedModes& saved = savedModes[slot_];
  SetModes(saved.fd, saved.modes);
  saved.used = 0;
  slot_ = -1;
}

void EmergencyTerminalRestore() {
  int savedErrno = errno;
  int fd = screenFd;
  if (fd >= 0) {
    ssize_t ignored = write(fd, kLeaveScreen, sizeof kLeaveScreen - 1);
    (void)ignored;
  }
  for (SavedModes& saved : savedModes) {
    if (saved.used) tcsetattr(saved.fd, TCSANOW, &saved.modes);
  }
  if (unlinkPathSet) {
    unlinkPathSet = 0;
    unlink(unlinkPath);
  }
  errno = savedErrno;
}

void SetEmergencyScreenFd(int fd) { screenFd = fd; }

void SetEmergencyUnlinkPath(const char* path) {
  unlinkPathSet = 0;
  if (path == nullptr || std::strlen(path) >= sizeof unlinkPath) return;
  std::memcpy(unlinkPath, path, std::strlen(path) + 1);
  unlinkPathSet = 1;
  InstallEmergencyRestore();
}
