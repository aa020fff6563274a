// SPDX-License-Identifier: MIT
// The "/FD" channel: the caller on the door's inherited standard input and output, as
// Linux BBS packages, socat and inetd hand it over (a pseudo-terminal, one or two pipes,
// a TCP socket). The descriptors are shared with the BBS: never closed, never set
// non-blocking. A terminal there is raw from the first Open until Restore().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/line_io.h"
#include "platform/serial_line.h"

namespace lintel {

class DriverChannel : public SerialLine {
 public:
  /// telnet: the input carries telnet commands (a bare TCP socket) and 255 is doubled out.
  DriverChannel(int inputFd, int outputFd, bool telnet);
  /// Restores the terminal; the descriptors stay open.
  ~DriverChannel() override;
  DriverChannel(const DriverChannel&) = delete;
  DriverChannel& operator=(const DriverChannel&) = delete;

  /// With fossil set, word gets kFossilSignature when both handles are usable, else 0;
  /// without it, unusable handles throw RuntimeFailure 68. The first Open purges the input;
  /// a reopen (the idle reset) keeps what the caller typed meanwhile.
  void Open(int port, uint16_t& word, int dataBits, int stopBits, int32_t speed, int flowControl,
            bool fossil) override;
  bool IsOpen() const override { return open_; }
  void Purge() override;
  void Send(std::string_view bytes) override;
  bool ByteWaiting() override;
  bool InputBuffered() override { return open_ && io_.Buffered() > 0; }
  uint8_t TakeByte() override;
  /// End of file, EIO or hang-up on input, a failed or stalled write, SIGHUP/SIGTERM.
  bool CarrierLost() override;
  /// Leaves the descriptors open and the terminal raw (the idle reset reopens at once).
  void Close() override;
  void WatchCarrier(bool on) override { io_.SetWatching(on); }
  int WaitHandle() const override { return inputFd_; }
  void SendPending() override { io_.SendPending(); }
  int PendingOutputHandle() const override { return io_.PendingOutputHandle(); }
  void Flush(int milliseconds) override { io_.Flush(milliseconds); }
  void NoteReadiness(bool ready) override { io_.NoteReadiness(ready); }
  void HoldOutput(bool on) override { io_.HoldOutput(on); }

  /// The caller's terminal speaks UTF-8 (LINTEL_CHARSET=utf-8): see LineIo::SetUtf8.
  void SetUtf8(bool on) { io_.SetUtf8(on); }
  /// Puts the terminal back as it was before the first Open; safe to call twice.
  void Restore();
  /// How long the caller's side may accept nothing before it counts as gone (30 s).
  void SetStallMilliseconds(int milliseconds) { io_.SetStallMilliseconds(milliseconds); }
  void SetNotSendingMilliseconds(int milliseconds) { io_.SetNotSendingMilliseconds(milliseconds); }
  /// Received bytes held in the door (at most LineIo::kMaxBuffered).
  size_t Buffered() const { return io_.Buffered(); }

 private:
  int inputFd_, outputFd_;
  bool telnet_;
  bool open_ = false, attached_ = false, openingSent_ = false, ownsTerminal_ = false;
  LineIo io_;
  bool HandlesUsable() const;
  void MakeTerminalRaw(int flowControl);
};

/// Puts back the terminal a driver channel made raw, if any. For exit paths that skip
/// the channel's destructor (the emergency restore covers exit and fatal signals too).
/// Async-signal-safe.
void RestoreTerminal();

}  // namespace lintel
