// SPDX-License-Identifier: MIT
// Raw mode and the emergency restore. The saved modes live in a small static table,
// not in the object, so that a signal handler can reach them; a slot is filled before
// it is marked in use and unmarked before it is reused. The handlers are in place only
// while some terminal is changed, and only for signals still at their default action:
// a signal ignored by whoever started the door stays ignored, and anyone else's handler
// (the door's hang-up handling, a sanitizer's) stays theirs.
#include "platform/raw_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace lintel {

namespace {

struct SavedModes {
  volatile sig_atomic_t used = 0;
  volatile sig_atomic_t order = 0;  // when it was started: the last changed is restored first
  volatile sig_atomic_t fd = -1;    // -1 while the owner has it closed: then by name
  termios modes{};
  termios raw{};
  char name[128] = {};
};

constexpr int kSlots = 4;
SavedModes savedModes[kSlots];
volatile sig_atomic_t screenFd = -1;
volatile sig_atomic_t nextOrder = 1;
// The watch socket's path, removed on the way out; unlinkPathSet says it is complete.
char unlinkPath[256];
volatile sig_atomic_t unlinkPathSet = 0;

constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
// Every signal whose default action ends the process and that can reach a door: faults,
// aborts, and what a user or another program may send.
// clang-format off
constexpr int kEndingSignals[] = {
    // Faults and aborts.
    SIGSEGV,
    SIGABRT,
    SIGBUS,
    SIGFPE,
    SIGILL,
    SIGTRAP,
    SIGSYS,
    // Limits run out.
    SIGXCPU,
    SIGXFSZ,
    // What a user, the BBS or another program sends.
    SIGINT,
    SIGQUIT,
    SIGHUP,
    SIGTERM,
    SIGALRM,
    SIGUSR1,
    SIGUSR2,
    SIGPROF,
    SIGVTALRM,
    SIGPOLL,
    SIGPWR,
};
// clang-format on
constexpr int kEndingCount = sizeof kEndingSignals / sizeof kEndingSignals[0];
bool installedFor[kEndingCount] = {};
bool atexitRegistered = false;

// Room for the handler when the door dies of a stack overflow.
alignas(16) char alternateStack[64 * 1024];

// tcsetattr with SIGTTOU held off: from a background process group it would stop us.
int SetModesHoldingSigttou(int fd, const termios& modes) {
  sigset_t hold, previous;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  sigprocmask(SIG_BLOCK, &hold, &previous);
  int result;
  do {
    result = tcsetattr(fd, TCSANOW, &modes);
  } while (result != 0 && errno == EINTR);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

void OnEndingSignal(int signalNumber) {
  EmergencyTerminalRestore();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signalNumber, &fallback, nullptr);
  raise(signalNumber);  // delivered on return, with the default action
}

// Puts the saved modes back, opening the terminal by its name when no descriptor is open.
void PutBack(const SavedModes& saved) {
  int fd = saved.fd;
  if (fd >= 0) {
    SetModesHoldingSigttou(fd, saved.modes);
    return;
  }
  if (saved.name[0] == '\0') return;
  int opened = open(saved.name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0) return;
  SetModesHoldingSigttou(opened, saved.modes);
  close(opened);
}

// A changed terminal or a socket to remove: the emergency restore has work to do.
bool AnyInUse() {
  for (const SavedModes& saved : savedModes)
    if (saved.used) return true;
  return unlinkPathSet != 0;
}

void InstallEmergencyRestore() {
  if (!atexitRegistered) {
    atexitRegistered = true;
    std::atexit(EmergencyTerminalRestore);
  }
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t ours{};
    ours.ss_sp = alternateStack;
    ours.ss_size = sizeof alternateStack;
    sigaltstack(&ours, nullptr);
  }
  for (int i = 0; i < kEndingCount; ++i) {
    struct sigaction now {};
    if (sigaction(kEndingSignals[i], nullptr, &now) != 0) continue;
    if ((now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL) continue;
    struct sigaction ours {};
    ours.sa_handler = OnEndingSignal;
    ours.sa_flags = SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    for (int other : kEndingSignals) sigaddset(&ours.sa_mask, other);
    sigaddset(&ours.sa_mask, SIGTTOU);
    installedFor[i] = sigaction(kEndingSignals[i], &ours, nullptr) == 0;
  }
}

// Once no terminal is changed the signals get their default action back.
void RemoveEmergencyRestore() {
  for (int i = 0; i < kEndingCount; ++i) {
    if (!installedFor[i]) continue;
    installedFor[i] = false;
    struct sigaction now {};
    if (sigaction(kEndingSignals[i], nullptr, &now) != 0) continue;
    if ((now.sa_flags & SA_SIGINFO) || now.sa_handler != OnEndingSignal) continue;  // someone else's now
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(kEndingSignals[i], &fallback, nullptr);
  }
}

}  // namespace

void ApplyRawModes(termios& mode, const RawModes& modes) {
  mode.c_iflag &= ~modes.inputOff;
  mode.c_iflag |= modes.inputOn;
  mode.c_oflag &= ~modes.outputOff;
  mode.c_cflag &= ~modes.controlOff;
  mode.c_cflag |= modes.controlOn;
  mode.c_lflag &= ~modes.localOff;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
}

bool SetTerminalMode(int fd, const termios& mode) { return SetModesHoldingSigttou(fd, mode) == 0; }

bool RawTerminal::Start(int fd, const RawModes& modes) {
  if (slot_ >= 0) return true;
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) return false;
  termios raw = saved;
  ApplyRawModes(raw, modes);
  saved.c_cflag &= ~modes.restoreControlOff;
  int slot = 0;
  while (slot < kSlots && savedModes[slot].used) ++slot;
  if (slot == kSlots) return false;
  if (!AnyInUse()) InstallEmergencyRestore();
  savedModes[slot].fd = fd;
  savedModes[slot].modes = saved;
  savedModes[slot].raw = raw;
  if (ttyname_r(fd, savedModes[slot].name, sizeof savedModes[slot].name) != 0)
    savedModes[slot].name[0] = '\0';
  savedModes[slot].order = nextOrder;
  nextOrder = nextOrder + 1;
  savedModes[slot].used = 1;

  if (!SetTerminalMode(fd, raw)) {
    savedModes[slot].used = 0;
    if (!AnyInUse()) RemoveEmergencyRestore();
    return false;
  }
  slot_ = slot;
  return true;
}

void RawTerminal::Stop() {
  int slot = slot_;
  if (slot < 0) return;
  SavedModes& saved = savedModes[slot];
  PutBack(saved);
  saved.used = 0;
  slot_ = -1;
  if (!AnyInUse()) RemoveEmergencyRestore();
}

void RawTerminal::MoveTo(int fd) {
  if (slot_ < 0) return;
  SavedModes& saved = savedModes[slot_];
  saved.fd = fd;
  termios now{};
  if (fd >= 0 && tcgetattr(fd, &now) == 0 &&
      (now.c_iflag != saved.raw.c_iflag || now.c_oflag != saved.raw.c_oflag ||
       now.c_cflag != saved.raw.c_cflag || now.c_lflag != saved.raw.c_lflag))
    SetTerminalMode(fd, saved.raw);
}

void EmergencyTerminalRestore() {
  int savedErrno = errno;
  int fd = screenFd;
  if (fd >= 0) {
    ssize_t ignored = write(fd, kLeaveScreen, sizeof kLeaveScreen - 1);
    (void)ignored;
  }
  // The last changed first, so a terminal changed twice ends as it was before both.
  sig_atomic_t below = nextOrder;
  for (;;) {
    SavedModes* latest = nullptr;
    for (SavedModes& saved : savedModes) {
      if (saved.used && saved.order < below && (latest == nullptr || saved.order > latest->order))
        latest = &saved;
    }
    if (latest == nullptr) break;
    PutBack(*latest);
    below = latest->order;
  }
  if (unlinkPathSet) {
    unlinkPathSet = 0;
    unlink(unlinkPath);
  }
  errno = savedErrno;
}

void SetEmergencyScreenFd(int fd) { screenFd = fd; }

void SetEmergencyUnlinkPath(const char* path) {
  bool wasInUse = AnyInUse();
  unlinkPathSet = 0;
  if (path != nullptr && std::strlen(path) < sizeof unlinkPath) {
    std::memcpy(unlinkPath, path, std::strlen(path) + 1);
    unlinkPathSet = 1;
  }
  if (!wasInUse && AnyInUse()) InstallEmergencyRestore();
  if (wasInUse && !AnyInUse()) RemoveEmergencyRestore();
}

}  // namespace lintel
