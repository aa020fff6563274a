// The device channel: a serial device (or a pseudo-terminal standing in for one)
// opened per COM port, set raw without touching speed or format, never hung up on close.
#include "platform/device_channel.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/failure.h"
#include "platform/hangup_signals.h"

namespace {
constexpr int kLastPort = 15;
constexpr int kFlowSoftware = 1, kFlowHardware = 2;

[[noreturn]] void Unavailable(const std::string& path, const std::string& reason) {
  throw RuntimeFailure(kErrorDeviceUnavailable, "Open", path, reason);
}
}  // namespace

DeviceChannel::DeviceChannel(GetEnvFunction getEnv) : getEnv_(std::move(getEnv)) {}

DeviceChannel::~DeviceChannel() { Close(); }

std::string DeviceChannel::DevicePath(int port) const {
  if (getEnv_) {
    std::optional<std::string> named = getEnv_("LINTEL_COM" + std::to_string(port));
    if (named && !named->empty()) return *named;
  }
  return "/dev/ttyS" + std::to_string(port - 1);
}

void DeviceChannel::Open(int port, uint16_t& word, int, int, int32_t, int flowControl,
                         bool fossil) {
  // A channel opened before is being reopened by the idle reset: what the caller typed
  // while it was closed waits on the line and is kept.
  bool reopening = saved_ != nullptr;
  Close();
  std::string path;
  int fd = adopted_;
  if (fd >= 0) {
    // The BBS's descriptor: its description may be blocking, so LineIo reads and
    // writes through a non-blocking one of its own.
    path = "comm handle " + std::to_string(fd);
  } else {
    if (port < 1 || port > kLastPort) Unavailable("COM" + std::to_string(port), "no such port");
    path = DevicePath(port);
    // O_NONBLOCK: the open does not wait for carrier. It stays on this description, which
    // is ours alone, so no read or write can wait on a stopped line.
    fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) Unavailable(path, std::strerror(errno));
  }
  termios mode;
  if (tcgetattr(fd, &mode) != 0) {
    std::string reason = std::string("not a serial device: ") + std::strerror(errno);
    if (fd != adopted_) close(fd);
    Unavailable(path, reason);
  }
  int lines = 0;
  hasModemLines_ = ioctl(fd, TIOCMGET, &lines) == 0;
  saved_ = std::make_unique<termios>(mode);
  MakeRawKeepingFormat(mode);
  if ((flowControl & kFlowSoftware) != 0) mode.c_iflag |= IXON | IXOFF;
  if ((flowControl & kFlowHardware) != 0) mode.c_cflag |= CRTSCTS;
  mode.c_cflag &= ~HUPCL;  // the idle reset closes and reopens while the caller is on
  if (hasModemLines_) mode.c_cflag &= ~CLOCAL;
  if (!SetTerminalMode(fd, mode)) {
    std::string reason = std::strerror(errno);
    if (fd != adopted_) close(fd);
    Unavailable(path, reason);
  }
  fd_ = fd;
  io_.Attach(fd_, fd_, false);
  if (!reopening) io_.Purge();
  if (fossil) word = kFossilSignature;
}

void DeviceChannel::Purge() { io_.Purge(); }

void DeviceChannel::Send(std::string_view bytes) {
  if (fd_ >= 0) io_.Send(bytes);
}

bool DeviceChannel::ByteWaiting() { return fd_ >= 0 && io_.ByteWaiting(); }

uint8_t DeviceChannel::TakeByte() { return fd_ >= 0 ? io_.TakeByte() : 0; }

bool DeviceChannel::CarrierLost() {
  if (fd_ < 0) return io_.Lost() || HangupSignalled();
  if (io_.CheckLost()) return true;
  int lines = 0;
  if (hasModemLines_ && ioctl(fd_, TIOCMGET, &lines) == 0 && (lines & TIOCM_CAR) == 0) {
    io_.MarkLost();
  }
  return io_.Lost();
}

void DeviceChannel::Close() {
  if (fd_ < 0) return;
  termios mode = *saved_;
  mode.c_cflag &= ~HUPCL;
  SetTerminalMode(fd_, mode);
  io_.Detach();
  if (fd_ != adopted_) close(fd_);
  fd_ = -1;
}
