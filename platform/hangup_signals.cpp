// The hang-up signal handlers: flags only, so they are safe at any point of the door.
#include "platform/hangup_signals.h"

#include <csignal>

#include "platform/steps.h"

namespace {
volatile sig_atomic_t hangupSignalled = 0;

void OnHangup(int) {
  hangupSignalled = 1;
  RaiseCarrierLost();  // sets a sig_atomic_t flag only
}
}  // namespace

void InstallHangupSignals() {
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

bool HangupSignalled() { return hangupSignalled != 0; }
void ClearHangupSignalled() { hangupSignalled = 0; }
