// SPDX-License-Identifier: MIT
// The device channel: a serial device (or a pseudo-terminal standing in for one)
// opened per COM port, set raw without touching speed or format, never hung up on close.
#include "platform/device_channel.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/failure.h"
#include "platform/hangup_signals.h"

namespace lintel {

namespace {
constexpr int kLastPort = 15;

[[noreturn]] void Unavailable(const std::string& path, const std::string& reason) {
  throw RuntimeFailure(kErrorDeviceUnavailable, "Open", path, reason);
}
}  // namespace

DeviceChannel::DeviceChannel(GetEnvFunction getEnv) : getEnv_(std::move(getEnv)) {}

DeviceChannel::~DeviceChannel() { Restore(); }

std::string DeviceChannel::DevicePath(int port) const {
  if (getEnv_) {
    std::optional<std::string> named = getEnv_("LINTEL_COM" + std::to_string(port));
    if (named && !named->empty()) return *named;
  }
  return "/dev/ttyS" + std::to_string(port - 1);
}

void DeviceChannel::Open(int port, uint16_t& word, int, int, int32_t, int flowControl, bool fossil) {
  Close();
  std::string path;
  if (adopted_ >= 0) {
    path = "comm handle " + std::to_string(adopted_);
  } else {
    if (port < 1 || port > kLastPort) Unavailable("COM" + std::to_string(port), "no such port");
    path = DevicePath(port);
  }
  // The idle reset reopens the device it closed: the line kept the door's modes, and what
  // the caller typed meanwhile waits on it and is kept.
  bool reopening = raw_.Active() && path == path_;
  if (!reopening) Restore();
  // O_NONBLOCK: the open does not wait for carrier. It stays on this description, which
  // is ours alone, so no read or write can wait on a stopped line. The BBS's descriptor
  // is used through a duplicate, which Close may close; LineIo gives its description,
  // shared with the BBS, a non-blocking one of its own.
  FdGuard fd(adopted_ >= 0 ? fcntl(adopted_, F_DUPFD_CLOEXEC, 3)
                           : open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) Unavailable(path, std::strerror(errno));
  if (reopening) {
    raw_.MoveTo(fd.get());
  } else {
    termios mode;
    if (tcgetattr(fd.get(), &mode) != 0)
      Unavailable(path, std::string("not a serial device: ") + std::strerror(errno));
    int lines = 0;
    hasModemLines_ = ioctl(fd.get(), TIOCMGET, &lines) == 0;
    RawModes modes = kLineRaw;
    if ((flowControl & kFlowSoftware) != 0) modes.inputOn |= IXON | IXOFF;
    if ((flowControl & kFlowHardware) != 0) modes.controlOn |= CRTSCTS;
    // Neither the idle reset nor the end hangs up the caller the BBS hands on to.
    modes.controlOff |= HUPCL;
    modes.restoreControlOff |= HUPCL;
    if (hasModemLines_) modes.controlOff |= CLOCAL;
    if (!raw_.Start(fd.get(), modes)) Unavailable(path, std::strerror(errno));
    path_ = path;
  }
  fd_ = std::move(fd);
  io_.Attach(fd_.get(), fd_.get(), false);
  if (!reopening) io_.Purge();
  if (fossil) word = kFossilSignature;
}

void DeviceChannel::Purge() { io_.Purge(); }

void DeviceChannel::Send(std::string_view bytes) {
  if (fd_.get() >= 0) io_.Send(bytes);
}

bool DeviceChannel::ByteWaiting() { return fd_.get() >= 0 && io_.ByteWaiting(); }

uint8_t DeviceChannel::TakeByte() { return fd_.get() >= 0 ? io_.TakeByte() : 0; }

bool DeviceChannel::CarrierLost() {
  if (fd_.get() < 0) return io_.Lost() || HangupSignalled();
  if (io_.CheckLost()) return true;
  int lines = 0;
  if (hasModemLines_ && ioctl(fd_.get(), TIOCMGET, &lines) == 0 && (lines & TIOCM_CAR) == 0) {
    io_.MarkLost();
  }
  return io_.Lost();
}

void DeviceChannel::Close() {
  if (fd_.get() < 0) return;
  io_.Detach();
  raw_.MoveTo(-1);
  fd_.reset();
}

void DeviceChannel::Restore() {
  // Closed by the session's end or an idle reset: the device is opened once more to put
  // its modes back (by its name alone, should that fail).
  FdGuard reopened;
  if (raw_.Active() && fd_.get() < 0) {
    reopened.reset(open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (reopened.get() >= 0) raw_.MoveTo(reopened.get());
  }
  raw_.Stop();
  Close();
  path_.clear();
}

}  // namespace lintel
