// SPDX-License-Identifier: MIT
// The inherited descriptor checked before it is used: a wrong or stale number from the
// drop file must end in a clear error, never in a read that waits on a file or a pipe.
#include "platform/line_handover.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/device_channel.h"
#include "platform/driver_channel.h"
#include "platform/failure.h"
#include "platform/poll_waiter.h"

namespace lintel {

namespace {
// The range is checked before the cast, so a handle such as 4294967296 is refused instead of
// narrowing to descriptor 0. F_GETFD then fails for a number that is not open.
bool IsOpenDescriptor(int64_t fd) {
  return fd >= 0 && fd <= INT_MAX && fcntl(static_cast<int>(fd), F_GETFD) >= 0;
}

[[noreturn]] void BadHandle(int64_t handle, const char* reason) {
  throw RuntimeFailure(kErrorBadFileNumber, "TakeOver", "comm handle " + std::to_string(handle), reason);
}
}  // namespace

bool IsOpenStreamSocket(int64_t fd) {
  if (!IsOpenDescriptor(fd)) return false;
  struct stat info;
  int type = 0;
  socklen_t size = sizeof type;
  // Connected: a listening socket (the door's own watch point, say) is no caller's line.
  sockaddr_storage peer{};
  socklen_t peerSize = sizeof peer;
  return fstat(static_cast<int>(fd), &info) == 0 && S_ISSOCK(info.st_mode) &&
         getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM &&
         getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0;
}

bool IsOpenTerminal(int64_t fd) { return IsOpenDescriptor(fd) && isatty(static_cast<int>(fd)) == 1; }

PosixLineHandover::PosixLineHandover(SerialLine* standardStreams, PollWaiter& waiter, bool utf8)
    : standardStreams_(standardStreams), waiter_(waiter), utf8_(utf8) {}

PosixLineHandover::~PosixLineHandover() = default;

SerialLine* PosixLineHandover::TakeOver(int commType, int64_t handle) {
  // A "local" DOOR32.SYS under "/FD" is a remote caller on the standard streams.
  if (commType == kCommLocal && standardStreams_ != nullptr) return standardStreams_;
  if (commType == kCommTelnet) {
    if (IsOpenStreamSocket(handle)) {
      int fd = static_cast<int>(handle);
      auto driver = std::make_unique<DriverChannel>(fd, fd, true);
      driver->SetUtf8(utf8_);
      line_ = std::move(driver);
    } else if (standardStreams_ != nullptr) {
      return standardStreams_;
    } else {
      BadHandle(handle, "not an open socket");
    }
  } else if (commType == kCommSerial) {
    if (!IsOpenTerminal(handle)) BadHandle(handle, "not an open serial device");
    auto device = std::make_unique<DeviceChannel>(nullptr);
    device->Adopt(static_cast<int>(handle));
    device->SetUtf8(utf8_);
    line_ = std::move(device);
  } else {
    throw RuntimeFailure(kErrorDeviceUnavailable, "TakeOver", "comm type " + std::to_string(commType),
                         "not 0 (local), 1 (serial) or 2 (telnet)");
  }
  waiter_.SetLine(line_.get());
  return line_.get();
}

}  // namespace lintel
