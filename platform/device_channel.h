// SPDX-License-Identifier: MIT
// The device channel (no "/FD"): COM n as a serial device, /dev/ttyS<n-1> unless the
// environment variable LINTEL_COM<n> names another. Raw mode with the speed and character
// format left as the BBS set them, and carrier from DCD where the device has modem lines
// (a pseudo-terminal has none: its carrier lasts until hang-up). The line stays raw from
// the first Open to Restore(), through the idle reset's close; closing never drops DTR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fd_guard.h"
#include "platform/line_io.h"
#include "platform/raw_terminal.h"
#include "platform/serial_line.h"

namespace lintel {

class DeviceChannel : public SerialLine {
 public:
  using GetEnvFunction = std::function<std::optional<std::string>(std::string_view)>;
  /// getEnv looks up the LINTEL_COM<n> overrides.
  explicit DeviceChannel(GetEnvFunction getEnv);
  /// Restores and closes the device.
  ~DeviceChannel() override;
  DeviceChannel(const DeviceChannel&) = delete;
  DeviceChannel& operator=(const DeviceChannel&) = delete;

  /// Opens COM port (1..15); the word (interrupt line) is not needed on Linux, and with
  /// fossil set it gets kFossilSignature. flowControl: 1 XON/XOFF, 2 RTS/CTS, 3 both.
  /// speed, dataBits and stopBits are ignored: the line stays as the BBS set it.
  /// Throws RuntimeFailure 68 for a port outside 1..15 or a device that cannot be opened.
  void Open(int port, uint16_t& word, int dataBits, int stopBits, int32_t speed, int flowControl,
            bool fossil) override;
  bool IsOpen() const override { return fd_.get() >= 0; }
  void Purge() override;
  void Send(std::string_view bytes) override;
  bool ByteWaiting() override;
  bool InputBuffered() override { return fd_.get() >= 0 && io_.Buffered() > 0; }
  uint8_t TakeByte() override;
  /// DCD low (devices with modem lines), end of file, EIO or hang-up on input, a failed
  /// or stalled write, SIGHUP/SIGTERM.
  bool CarrierLost() override;
  /// Closes the device for the idle reset, which reopens it soon: the line stays in the
  /// door's raw mode, so what the caller types meanwhile is neither echoed nor changed.
  void Close() override;
  void WatchCarrier(bool on) override { io_.SetWatching(on); }
  int WaitHandle() const override { return fd_.get(); }
  void SendPending() override {
    if (fd_.get() >= 0) io_.SendPending();
  }
  void NoteReadiness(bool ready) override { io_.NoteReadiness(ready); }
  void HoldOutput(bool on) override { io_.HoldOutput(on); }
  int PendingOutputHandle() const override { return fd_.get() >= 0 ? io_.PendingOutputHandle() : -1; }
  void Flush(int milliseconds) override {
    if (fd_.get() >= 0) io_.Flush(milliseconds);
  }

  /// Puts the device's own settings back (HUPCL cleared, so DTR stays up) and closes it,
  /// at the session's end; safe to call twice.
  void Restore();

  /// The caller's terminal speaks UTF-8 (LINTEL_CHARSET=utf-8): see LineIo::SetUtf8.
  void SetUtf8(bool on) { io_.SetUtf8(on); }

  /// From now on the channel is the serial device on fd, which the BBS left open for the
  /// door, in place of a COM port's device: Open ignores the port; fd itself stays open.
  void Adopt(int fd) { adopted_ = fd; }

  /// The device of a COM port number.
  std::string DevicePath(int port) const;
  /// How long the device may accept nothing before the caller counts as gone (30 s).
  void SetStallMilliseconds(int milliseconds) { io_.SetStallMilliseconds(milliseconds); }

 private:
  GetEnvFunction getEnv_;
  FdGuard fd_;
  std::string path_;  // the device whose modes raw_ holds
  int adopted_ = -1;  // the BBS's descriptor of the device, or -1
  bool hasModemLines_ = false;
  RawTerminal raw_;
  LineIo io_;
};

}  // namespace lintel
