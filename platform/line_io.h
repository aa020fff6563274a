// SPDX-License-Identifier: MIT
// The byte stream of a caller's line on descriptors, shared by the driver and the device
// channel: reading into a bounded buffer, writing through a bounded queue so that a slow
// caller never holds up the door, and the carrier-loss rules (end of file, EIO, hang-up,
// a failed or stalled write, SIGHUP).
// Reads and writes never block: sockets use MSG_DONTWAIT, other descriptors that are
// blocking get a non-blocking description of their own, so the shared one is untouched.
// A look right after the wait's poll() uses what it found instead of asking again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/caller_charset.h"
#include "terminal/telnet_filter.h"

namespace lintel {

class LineIo {
 public:
  /// Received bytes held at most; the rest waits in the kernel.
  static constexpr size_t kMaxBuffered = 64 * 1024;
  static constexpr int kDefaultStallMilliseconds = 30000;

  LineIo() = default;
  ~LineIo();
  LineIo(const LineIo&) = delete;
  LineIo& operator=(const LineIo&) = delete;

  /// Starts on the descriptors (not owned; the same one twice for a socket or terminal).
  /// Forgets any earlier carrier loss and buffered input.
  void Attach(int inputFd, int outputFd, bool telnet);
  /// utf8: the caller's terminal speaks UTF-8; bytes 128-255 go out as the UTF-8 of
  /// their code page 437 glyphs, and UTF-8 characters come in as those bytes. Kept
  /// across Attach.
  void SetUtf8(bool on) { utf8_ = on; }
  /// Lets go of the descriptors; closes only the descriptions it opened itself.
  void Detach();
  bool Attached() const { return input_.fd >= 0; }

  void Purge();
  /// Bytes sent and waiting for the line to take them, at most; past that Send waits.
  static constexpr size_t kMaxQueued = 64 * 1024;

  /// Sends the bytes in order, as UTF-8 (SetUtf8) and telnet-escaped when asked: what the line cannot take
  /// now is queued (SendPending sends it on); waits only while the queue is past kMaxQueued. Discards once
  /// the carrier is lost.
  void Send(std::string_view bytes);
  /// Sends without escaping (telnet commands of our own).
  void SendVerbatim(std::string_view bytes);
  bool ByteWaiting();
  /// One buffered byte, 0 when none.
  uint8_t TakeByte();
  /// Sends on what is queued, as far as the line takes it now; never waits.
  void SendPending();
  /// What the wait's poll() just found on the input, for the next look only: ready
  /// (read without asking poll() again) or not (nothing read).
  void NoteReadiness(bool ready) { polled_ = ready ? Polled::kReady : Polled::kNothing; }
  /// While on, Send only queues, writing when kHeldBytes have gathered; off sends at once.
  void HoldOutput(bool on);
  static constexpr size_t kHeldBytes = 4096;
  /// The descriptor to poll() for POLLOUT while bytes are queued, else -1.
  int PendingOutputHandle() const;
  /// Waits at most milliseconds for the queue to go out (hang-up and SIGHUP end it).
  void Flush(int milliseconds);
  size_t Queued() const { return queued_.size() - queuedHead_; }
  /// Looks at the line now: hang-up or end of file on input, an error on output; sends
  /// on what is queued.
  bool CheckLost();
  bool Lost() const { return lost_; }
  /// Records a carrier loss found by the owner (a dropped DCD line, for instance).
  void MarkLost();
  void SetWatching(bool on) { watching_ = on; }
  /// How long a peer may accept nothing (while bytes wait for it) before it counts as gone.
  void SetStallMilliseconds(int milliseconds) { stallMilliseconds_ = milliseconds; }
  /// How long nobody may send on before that stretch is no stall of the peer's (2 s).
  void SetNotSendingMilliseconds(int milliseconds) { notSendingMilliseconds_ = milliseconds; }
  size_t Buffered() const { return buffer_.size() - head_; }
  int InputFd() const { return input_.fd; }

 private:
  struct Endpoint {
    int fd = -1;   // the descriptor we were given
    int own = -1;  // our non-blocking description of the same file, or -1
    bool socket = false;
    bool nonblocking = false;
    int Use() const { return own >= 0 ? own : fd; }
  };
  Endpoint input_, output_;
  bool sameEndpoint_ = false;
  bool sameFile_ = false;  // input and output are one terminal or socket: one hang-up for both
  enum class Polled { kUnknown, kReady, kNothing };
  Polled polled_ = Polled::kUnknown;  // what the wait's poll() found, until the next look
  bool holding_ = false;
  bool telnet_ = false, utf8_ = false;
  TelnetFilter filter_;
  Utf8Decoder decoder_;
  std::string buffer_;
  size_t head_ = 0;
  bool lost_ = false, watching_ = false;
  int stallMilliseconds_ = kDefaultStallMilliseconds;
  int notSendingMilliseconds_ = 2000;
  std::string queued_;  // sent, not yet taken by the line; kept through Detach and Attach
  size_t queuedHead_ = 0;
  int64_t lastProgressMs_ = 0, lastAttemptMs_ = 0;

  static Endpoint Prepare(int fd, int accessMode);
  /// Reads what is pending (as room allows); returns false when nothing more came.
  bool Fill();
  /// Appends what was read to the buffer: telnet commands out, UTF-8 decoded, as asked.
  void Take(std::string_view bytes);
  long ReadSome(char* into, size_t size);
  long WriteSome(const char* from, size_t size);
  void SendRaw(std::string_view bytes);
  /// Writes what the line takes now: the count, 0 when it takes nothing, -1 when lost.
  long TryWrite(const char* from, size_t size);
  void SendQueued();
  /// Waits until at most leftAtMost bytes are queued, the line is lost or the steady
  /// clock reaches deadlineMs (-1: no deadline).
  void WaitToSend(size_t leftAtMost, int64_t deadlineMs);
};

}  // namespace lintel
