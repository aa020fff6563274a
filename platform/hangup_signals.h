// Hang-up from the BBS: SIGHUP or SIGTERM means the caller is gone. The handler only sets
// a flag and raises the carrier-lost notification; the door acts on it between steps.
#pragma once

/// Installs the SIGHUP and SIGTERM handlers (without SA_RESTART, so waits and polls
/// return at once) and ignores SIGPIPE, so a write to a closed socket fails with EPIPE.
void InstallHangupSignals();
/// A hang-up signal has arrived; read by the channels' CarrierLost().
bool HangupSignalled();
/// Forgets a hang-up signal (tests).
void ClearHangupSignalled();
