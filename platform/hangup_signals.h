// SPDX-License-Identifier: MIT
// Hang-up from the BBS: SIGHUP or SIGTERM means the caller is gone, and so do SIGINT and
// SIGQUIT sent to the door. The handler only sets a flag and raises the carrier-lost
// notification; the door acts on it between steps, and ends the session as for a caller
// who hung up (the drop file written back, every terminal put back, exit 0).
#pragma once

#include <csignal>

namespace lintel {

/// Installs the SIGHUP and SIGTERM handlers (without SA_RESTART, so waits and polls
/// return at once) and ignores SIGPIPE, so a write to a closed socket fails with EPIPE.
void InstallHangupSignals();
/// The same handling for SIGINT and SIGQUIT, each unless whoever started the door had it
/// ignored (a door started in the background of a script stays deaf to them).
void InstallInterruptSignals();
/// A hang-up signal has arrived; read by the channels' CarrierLost().
bool HangupSignalled();
/// Forgets a hang-up signal (tests).
void ClearHangupSignalled();
/// Readable once a hang-up or interrupt signal has come, for a wait's poll(); -1 before
/// InstallHangupSignals.
int HangupWakeHandle();
/// Empties it, once poll() has found it readable.
void DrainHangupWake();

/// While a program of the sysop's runs on the sysop's terminal in its normal mode (the
/// shell), the door waits as system(3) does: SIGINT and SIGQUIT typed at a terminal are
/// that program's and leave the door alone. Sent by another process they still end the
/// session where InstallInterruptSignals is in force; elsewhere both are ignored.
class TerminalInterruptsApart {
 public:
  TerminalInterruptsApart();
  ~TerminalInterruptsApart();
  TerminalInterruptsApart(const TerminalInterruptsApart&) = delete;
  TerminalInterruptsApart& operator=(const TerminalInterruptsApart&) = delete;

 private:
  bool ours_ = false;
  struct sigaction savedInt_ {
  }, savedQuit_{};
};

}  // namespace lintel
