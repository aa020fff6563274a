// SPDX-License-Identifier: MIT
// The hang-up signal handlers: flags and a byte down a pipe only, so they are safe at any
// point of the door.
#include "platform/hangup_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/steps.h"

namespace lintel {

namespace {
volatile sig_atomic_t hangupSignalled = 0;
// The wait's poll() watches the reading end: a signal that lands just before poll()
// starts still wakes it.
int wakeRead = -1, wakeWrite = -1;
volatile sig_atomic_t terminalInterruptsApart = 0;

void OnHangup(int) {
  hangupSignalled = 1;
  RaiseCarrierLost();  // sets a sig_atomic_t flag only
  if (wakeWrite >= 0) {
    int saved = errno;
    ssize_t ignored = write(wakeWrite, "", 1);  // full: a wake is already owed
    (void)ignored;
    errno = saved;
  }
}

// si_code above 0 is the kernel's: a key typed at a terminal. kill(), sigqueue() and
// tgkill() give SI_USER, SI_QUEUE, SI_TKILL, all 0 or below.
void OnInterrupt(int signalNumber, siginfo_t* info, void*) {
  if (terminalInterruptsApart && info != nullptr && info->si_code > 0) return;
  OnHangup(signalNumber);
}

bool HandledByUs(int signalNumber) {
  struct sigaction now {};
  return sigaction(signalNumber, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) &&
         now.sa_sigaction == OnInterrupt;
}
}  // namespace

void InstallHangupSignals() {
  int ends[2];
  if (wakeRead < 0 && pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
  struct sigaction action = {};
  action.sa_handler = OnHangup;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void InstallInterruptSignals() {
  struct sigaction action = {};
  action.sa_sigaction = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  for (int signalNumber : {SIGINT, SIGQUIT}) {
    struct sigaction now {};
    if (sigaction(signalNumber, nullptr, &now) != 0) continue;
    if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) continue;
    sigaction(signalNumber, &action, nullptr);
  }
}

bool HangupSignalled() { return hangupSignalled != 0; }

int HangupWakeHandle() { return wakeRead; }

void DrainHangupWake() {
  char bytes[64];
  while (wakeRead >= 0 && read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}
void ClearHangupSignalled() { hangupSignalled = 0; }

TerminalInterruptsApart::TerminalInterruptsApart() {
  ours_ = HandledByUs(SIGINT) || HandledByUs(SIGQUIT);
  if (ours_) {
    terminalInterruptsApart = 1;
    return;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &savedInt_);
  sigaction(SIGQUIT, &ignore, &savedQuit_);
}

TerminalInterruptsApart::~TerminalInterruptsApart() {
  if (ours_) {
    terminalInterruptsApart = 0;
    return;
  }
  sigaction(SIGINT, &savedInt_, nullptr);
  sigaction(SIGQUIT, &savedQuit_, nullptr);
}

}  // namespace lintel
