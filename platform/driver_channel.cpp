// SPDX-License-Identifier: MIT
// The driver channel: the inherited descriptors through LineIo, and the caller's
// terminal kept raw from the first Open to Restore() or the program's exit.
#include "platform/driver_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/failure.h"
#include "platform/hangup_signals.h"
#include "platform/raw_terminal.h"

namespace lintel {

namespace {
// The caller's terminal as it was before raw mode: one per process, like the terminal.
RawTerminal callerTerminal;

bool Readable(int flags) { return (flags & O_ACCMODE) == O_RDONLY || (flags & O_ACCMODE) == O_RDWR; }
bool Writable(int flags) { return (flags & O_ACCMODE) == O_WRONLY || (flags & O_ACCMODE) == O_RDWR; }
}  // namespace

void RestoreTerminal() { callerTerminal.Stop(); }

DriverChannel::DriverChannel(int inputFd, int outputFd, bool telnet)
    : inputFd_(inputFd), outputFd_(outputFd), telnet_(telnet) {}

DriverChannel::~DriverChannel() { Restore(); }

bool DriverChannel::HandlesUsable() const {
  int inputFlags = fcntl(inputFd_, F_GETFL);
  int outputFlags = fcntl(outputFd_, F_GETFL);
  return inputFlags >= 0 && outputFlags >= 0 && Readable(inputFlags) && Writable(outputFlags);
}

// A terminal line honours the caller's XON/XOFF when the door opens it with software flow
// control, as a serial device does; the keys then never reach the door.
void DriverChannel::MakeTerminalRaw(int flowControl) {
  if (ownsTerminal_ || callerTerminal.Active() || !isatty(inputFd_)) return;
  RawModes modes = kLineRaw;
  if ((flowControl & kFlowSoftware) != 0) modes.inputOn |= IXON | IXOFF;
  ownsTerminal_ = callerTerminal.Start(inputFd_, modes);
}

void DriverChannel::Restore() {
  if (!ownsTerminal_) return;
  ownsTerminal_ = false;
  RestoreTerminal();
}

void DriverChannel::Open(int, uint16_t& word, int, int, int32_t, int flowControl, bool fossil) {
  bool usable = HandlesUsable();
  if (fossil) {
    word = usable ? kFossilSignature : 0;
  } else if (!usable) {
    throw RuntimeFailure(kErrorDeviceUnavailable, "Open", "standard input and output",
                         "not open for reading and writing");
  }
  if (!attached_) {
    // Unusable handles leave the line without carrier; the door then ends the session.
    if (usable) {
      io_.Attach(inputFd_, outputFd_, telnet_);
    } else {
      io_.Attach(-1, -1, false);
    }
    attached_ = true;
    io_.Purge();
  }
  // A reopen (the idle reset) keeps what the caller typed meanwhile.
  if (usable) MakeTerminalRaw(flowControl);
  if (telnet_ && usable && !openingSent_) {
    openingSent_ = true;
    io_.SendVerbatim(kTelnetOpening);
  }
  open_ = true;
}

void DriverChannel::Purge() { io_.Purge(); }

void DriverChannel::Send(std::string_view bytes) {
  if (open_) io_.Send(bytes);
}

bool DriverChannel::ByteWaiting() { return open_ && io_.ByteWaiting(); }

uint8_t DriverChannel::TakeByte() { return open_ ? io_.TakeByte() : 0; }

bool DriverChannel::CarrierLost() {
  if (!attached_) return HangupSignalled();
  return io_.CheckLost();
}

void DriverChannel::Close() { open_ = false; }

}  // namespace lintel
