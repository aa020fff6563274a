// SPDX-License-Identifier: MIT
// A line the BBS hands over already open, by descriptor number (DOOR32.SYS on Linux):
// comm type 2 a telnet socket, 1 a serial device; under "/FD" type 0 (local) is the
// standard streams. main installs the real one; the framework calls it once the drop
// file is read and uses the line it returns.
#pragma once

#include <cstdint>
#include <memory>

namespace lintel {

class PollWaiter;
class SerialLine;

class LineHandover {
 public:
  static constexpr int kCommLocal = 0, kCommSerial = 1, kCommTelnet = 2;

  virtual ~LineHandover() = default;
  /// The caller's line on descriptor handle. Comm type 0, and a telnet handle that is not
  /// an open stream socket, mean the standard streams in a "/FD" run (the line installed
  /// already).
  /// Throws RuntimeFailure 52 (Bad File Number) for a handle that is not an open
  /// descriptor of the kind, 68 for a comm type other than 1 and 2 (0 too without "/FD").
  virtual SerialLine* TakeOver(int commType, int64_t handle) = 0;
};

/// The real handover: a driver channel with telnet decoding on an inherited socket, a
/// device channel on an inherited serial device. The waiter is pointed at the new line.
class PosixLineHandover : public LineHandover {
 public:
  /// standardStreams: the "/FD" run's line on standard input and output, else null.
  /// utf8: the caller's terminal speaks UTF-8 (LINTEL_CHARSET=utf-8).
  PosixLineHandover(SerialLine* standardStreams, PollWaiter& waiter, bool utf8);
  ~PosixLineHandover() override;
  SerialLine* TakeOver(int commType, int64_t handle) override;

 private:
  SerialLine* standardStreams_;
  PollWaiter& waiter_;
  bool utf8_;
  std::unique_ptr<SerialLine> line_;
};

/// Whether fd is an open, connected stream socket, and whether it is an open terminal device.
bool IsOpenStreamSocket(int64_t fd);
bool IsOpenTerminal(int64_t fd);

}  // namespace lintel
