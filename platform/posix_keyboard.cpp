// SPDX-License-Identifier: MIT
// Keys from a descriptor through the key parser. The terminal's own erase character is
// taken from its modes, as the terminal description's Backspace is often wrong.
#include "platform/posix_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace lintel {

namespace {

constexpr int kReadBytes = 256;

uint8_t EraseByteOf(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) return 0;
  return modes.c_cc[VERASE] == _POSIX_VDISABLE ? 0 : modes.c_cc[VERASE];
}

}  // namespace

PosixKeyboard::PosixKeyboard(int fd, const Clock& clock) : fd_(fd), clock_(clock), parser_(EraseByteOf(fd)) {}

void PosixKeyboard::Fill() {
  Polled polled = std::exchange(polled_, Polled::kUnknown);
  if (!parser_.HasKey() && !closed_ && polled != Polled::kNothing) {
    pollfd entry{fd_, POLLIN, 0};
    int ready = polled == Polled::kReady ? 1 : poll(&entry, 1, 0);
    if (ready < 0 && errno != EINTR && errno != EAGAIN) {
      closed_ = true;
    } else if (ready > 0 && (entry.revents & POLLNVAL)) {
      closed_ = true;
    } else if (ready > 0) {  // input, or a hang-up or error that the read reports
      char buffer[kReadBytes];
      ssize_t count = read(fd_, buffer, sizeof buffer);
      if (count > 0) {
        parser_.Feed(std::string_view(buffer, static_cast<size_t>(count)), clock_.SteadyMilliseconds());
      } else if (count == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        closed_ = true;
      }
    }
  }
  // After the read, so that the rest of a sequence already here is not taken for keys.
  if (!parser_.HasKey()) parser_.Expire(clock_.SteadyMilliseconds());
}

std::string PosixKeyboard::TakeKey() {
  Fill();
  return parser_.TakeKey();
}

bool PosixKeyboard::KeyWaiting() {
  Fill();
  return parser_.HasKey();
}

int PosixKeyboard::WaitHandle() const { return closed_ ? -1 : fd_; }

int PosixKeyboard::PendingMilliseconds() const {
  return parser_.PendingMilliseconds(clock_.SteadyMilliseconds());
}

}  // namespace lintel
