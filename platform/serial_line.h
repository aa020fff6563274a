// SPDX-License-Identifier: MIT
// The caller's serial line, with the operations the door's serial-port library offered.
// Real channels: the driver channel ("/FD": the caller on the inherited standard input
// and output) and the device channel (COM n as a serial device). Carrier loss found
// while the carrier watch is on raises the carrier-lost notification (steps.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace lintel {

constexpr uint16_t kFossilSignature = 0x1954;

/// Flow-control bits of Open: XON/XOFF from and to the caller, RTS/CTS on the device.
constexpr int kFlowSoftware = 1, kFlowHardware = 2;

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  /// Opens port (1 = COM1). word: the interrupt line in (0 = the port's usual one), or,
  /// with fossil set, the driver's answer out (kFossilSignature when present). A speed of
  /// 0 keeps the line as the BBS left it; flowControl 3 = XON/XOFF and RTS/CTS.
  /// Throws RuntimeFailure (68 or 57) when the line cannot be opened.
  virtual void Open(int port, uint16_t& word, int dataBits, int stopBits, int32_t speed, int flowControl,
                    bool fossil) = 0;
  virtual bool IsOpen() const = 0;
  /// Drops what has been received and not yet taken.
  virtual void Purge() = 0;
  /// Sends the bytes in order; never blocks for long, on a slow caller or one who is gone.
  virtual void Send(std::string_view bytes) = 0;
  virtual bool ByteWaiting() = 0;
  /// One received byte, 0 when none is waiting.
  virtual uint8_t TakeByte() = 0;
  virtual bool CarrierLost() = 0;
  /// Closes without hanging up the caller.
  virtual void Close() = 0;
  /// Turns the carrier-lost notification on or off.
  virtual void WatchCarrier(bool on) = 0;
  /// A descriptor to poll() for input and hang-up, or -1.
  virtual int WaitHandle() const { return -1; }
  /// Sent bytes the line could not take at once go on from here (the wait loop calls it);
  /// never blocks. A failed write is carrier loss.
  virtual void SendPending() {}
  /// A descriptor to poll() for room while sent bytes wait to go, or -1.
  virtual int PendingOutputHandle() const { return -1; }
  /// Waits at most milliseconds for the bytes still waiting to go (the end of the session).
  virtual void Flush(int milliseconds) { (void)milliseconds; }
  /// Received bytes already in the door (no system call): the wait's look before it sleeps.
  virtual bool InputBuffered() { return ByteWaiting(); }
  /// What the wait's poll() just found on WaitHandle(), for the next look only: input
  /// or hang-up (read at once) or none (nothing read).
  virtual void NoteReadiness(bool ready) { (void)ready; }
  /// While on, Send queues (up to a bound) instead of writing, so a burst of echoes
  /// goes out in one write: the wait sends it before it sleeps, and off sends it at once.
  virtual void HoldOutput(bool on) { (void)on; }
};

}  // namespace lintel
