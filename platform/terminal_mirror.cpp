// SPDX-License-Identifier: MIT
// Writing frames to the sysop's terminal. The descriptor the door inherited is shared
// with the shell that started it, so it is never left non-blocking: a terminal gets an
// opening of its own with O_NONBLOCK; anything else is made non-blocking only for the
// length of each write. A write error other than "no room now" means the terminal is
// gone; from then on the virtual screen runs on alone.
#include "platform/terminal_mirror.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/raw_terminal.h"
#include "terminal/terminal_renderer.h"

namespace lintel {

namespace {

constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
// What End and Begin wait at most for a terminal that is behind.
constexpr int kSettleMilliseconds = 200;

int OpenOwnTerminal(int fd) {
  if (!isatty(fd)) return -1;
  char name[256];
  if (ttyname_r(fd, name, sizeof name) != 0) return -1;
  return open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

int64_t SteadyMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A write to a pipe whose reader has gone must fail with EPIPE, not kill the door.
ssize_t WriteWithoutSigpipe(int fd, const char* data, size_t size) {
  sigset_t pipeOnly, previous, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  sigpending(&pending);
  bool alreadyPending = sigismember(&pending, SIGPIPE);
  ssize_t count = write(fd, data, size);
  int writeErrno = errno;
  if (count < 0 && writeErrno == EPIPE && !alreadyPending) {
    timespec now{0, 0};
    sigtimedwait(&pipeOnly, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = writeErrno;
  return count;
}

}  // namespace

TerminalMirror::TerminalMirror(int fd) : fd_(fd) {
  ownFd_ = OpenOwnTerminal(fd);
  if (ownFd_ >= 0) {
    fd_ = ownFd_;
  } else {
    int flags = fcntl(fd, F_GETFL);
    toggleNonBlocking_ = flags >= 0 && !(flags & O_NONBLOCK);
    mayRaiseSigpipe_ = !isatty(fd);
  }
}

TerminalMirror::~TerminalMirror() {
  End();
  if (ownFd_ >= 0) close(ownFd_);
}

void TerminalMirror::Begin() {
  if (gone_ || begun_) return;
  Flush(kSettleMilliseconds);
  Send(kEnterScreen);
  begun_ = true;
  SetEmergencyScreenFd(fd_);
  last_.reset();
  Catchup();  // a frame presented before the Begin (or during the shell) is drawn now
}

void TerminalMirror::End() {
  if (!begun_) return;
  begun_ = false;
  SetEmergencyScreenFd(-1);
  Flush(kSettleMilliseconds);
  unsent_.clear();  // a frame the terminal would not take in time is not worth more waiting
  unsentFrom_ = 0;
  Send(kLeaveScreen);
  Flush(kSettleMilliseconds);
  last_.reset();
}

void TerminalMirror::Finish() {
  if (!begun_) return;
  std::unique_ptr<ScreenCells> frame = wanted_ ? std::move(wanted_) : std::move(last_);
  End();
  if (frame) {
    Send(RenderScreenAsLines(*frame));
    Flush(kSettleMilliseconds);
  }
}

void TerminalMirror::Repaint() { last_.reset(); }

void TerminalMirror::Present(const ScreenCells& screen) {
  if (gone_) return;
  if (!begun_ || !Flush(0)) {
    if (wanted_)
      *wanted_ = screen;
    else
      wanted_ = std::make_unique<ScreenCells>(screen);
    return;
  }
  wanted_.reset();
  Draw(screen);
}

void TerminalMirror::Catchup() {
  if (gone_ || !begun_ || !Flush(0) || !wanted_) return;
  std::unique_ptr<ScreenCells> frame = std::move(wanted_);
  Draw(*frame);
}

void TerminalMirror::Bell() { Send("\a"); }

void TerminalMirror::Draw(const ScreenCells& screen) {
  std::string bytes = RenderFrame(last_.get(), screen);
  if (last_)
    *last_ = screen;
  else
    last_ = std::make_unique<ScreenCells>(screen);
  Send(bytes);
}

void TerminalMirror::Send(std::string_view bytes) {
  if (gone_ || bytes.empty()) return;
  unsent_ += bytes;
  Flush(0);
}

// Writes what is owed, waiting up to waitMilliseconds for room; true when all is out.
bool TerminalMirror::Flush(int waitMilliseconds) {
  int64_t deadline = waitMilliseconds > 0 ? SteadyMilliseconds() + waitMilliseconds : 0;
  while (!gone_ && unsentFrom_ < unsent_.size()) {
    size_t written = 0;
    if (Write(std::string_view(unsent_).substr(unsentFrom_), written)) {
      unsentFrom_ += written;
      continue;
    }
    int64_t left = deadline - SteadyMilliseconds();
    if (gone_ || left <= 0) return false;
    pollfd entry{fd_, POLLOUT, 0};
    if (poll(&entry, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
  unsent_.clear();
  unsentFrom_ = 0;
  return !gone_;
}

// One write; false when nothing could be written now (gone_ set when never again).
bool TerminalMirror::Write(std::string_view bytes, size_t& written) {
  int flags = toggleNonBlocking_ ? fcntl(fd_, F_GETFL) : -1;
  if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  ssize_t count;
  do {
    count = mayRaiseSigpipe_ ? WriteWithoutSigpipe(fd_, bytes.data(), bytes.size())
                             : write(fd_, bytes.data(), bytes.size());
  } while (count < 0 && errno == EINTR);
  int writeErrno = errno;
  if (flags >= 0) fcntl(fd_, F_SETFL, flags);
  if (count > 0) {
    written = static_cast<size_t>(count);
    return true;
  }
  if (count < 0 && (writeErrno == EAGAIN || writeErrno == EWOULDBLOCK)) return false;
  gone_ = true;
  unsent_.clear();
  unsentFrom_ = 0;
  return false;
}

}  // namespace lintel
