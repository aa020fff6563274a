// SPDX-License-Identifier: MIT
// Descriptor I/O for the caller's line: poll() before every read and write, nothing
// ever waits without a bound, and every way a caller can vanish ends in MarkLost().
// What the line cannot take at once waits in a bounded queue that the wait loop sends
// on, so that the watchdogs keep running while a long text drains to a slow caller.
#include "platform/line_io.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/hangup_signals.h"
#include "platform/steps.h"

namespace lintel {

namespace {
constexpr size_t kReadChunk = 16 * 1024;
// Drained per purge at most, so a flood cannot keep the door in Purge for ever.
constexpr size_t kMaxPurged = 1024 * 1024;
constexpr short kHangupEvents = POLLHUP | POLLERR | POLLNVAL;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

LineIo::~LineIo() { Detach(); }

LineIo::Endpoint LineIo::Prepare(int fd, int accessMode) {
  Endpoint end;
  end.fd = fd;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)) {
    end.socket = true;
    return end;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) {
    end.nonblocking = true;
    return end;
  }
  // A second open of the same pipe or terminal has its own file status flags; the BBS's
  // description stays blocking.
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  end.own = open(path, accessMode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  end.nonblocking = end.own >= 0;
  return end;
}

void LineIo::Attach(int inputFd, int outputFd, bool telnet) {
  Detach();
  telnet_ = telnet;
  filter_.Reset();
  decoder_.Reset();
  buffer_.clear();
  head_ = 0;
  lost_ = false;
  if (inputFd < 0 || outputFd < 0) {
    lost_ = true;
    queued_.clear();
    queuedHead_ = 0;
    return;
  }
  sameEndpoint_ = inputFd == outputFd;
  input_ = Prepare(inputFd, sameEndpoint_ ? O_RDWR : O_RDONLY);
  output_ = sameEndpoint_ ? input_ : Prepare(outputFd, O_WRONLY);
  struct stat in {
  }, out{};
  sameFile_ = sameEndpoint_ || (fstat(inputFd, &in) == 0 && fstat(outputFd, &out) == 0 &&
                                in.st_dev == out.st_dev && in.st_ino == out.st_ino && !S_ISFIFO(in.st_mode));
  polled_ = Polled::kUnknown;
}

void LineIo::Detach() {
  if (input_.own >= 0) close(input_.own);
  if (output_.own >= 0 && output_.own != input_.own) close(output_.own);
  input_ = {};
  output_ = {};
  sameEndpoint_ = false;
}

void LineIo::MarkLost() {
  lost_ = true;
  queued_.clear();
  queuedHead_ = 0;
  if (watching_) RaiseCarrierLost();
}

long LineIo::ReadSome(char* into, size_t size) {
  if (input_.socket) return recv(input_.fd, into, size, MSG_DONTWAIT);
  return read(input_.Use(), into, size);
}

long LineIo::WriteSome(const char* from, size_t size) {
  if (output_.socket) return send(output_.fd, from, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  // On a blocking description a write of up to PIPE_BUF after POLLOUT does not wait.
  if (!output_.nonblocking) size = std::min<size_t>(size, PIPE_BUF);
  return write(output_.Use(), from, size);
}

bool LineIo::Fill() {
  Polled polled = std::exchange(polled_, Polled::kUnknown);
  if (input_.fd < 0 || lost_ || polled == Polled::kNothing) return false;
  short revents = POLLIN;
  // A description that may block is read only when poll() says it will not; the others
  // are read straight away: EAGAIN costs no more than the poll would.
  if (polled == Polled::kUnknown && !input_.socket && !input_.nonblocking) {
    pollfd p = {input_.Use(), POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    revents = p.revents;
  }
  bool more = false;
  if ((revents & POLLIN) != 0) {
    if (head_ > 0 && (head_ == buffer_.size() || head_ >= kMaxBuffered / 2)) {
      buffer_.erase(0, head_);
      head_ = 0;
    }
    size_t room = kMaxBuffered - Buffered();
    if (room > 0) {
      char chunk[kReadChunk];
      long got = ReadSome(chunk, std::min(room, sizeof chunk));
      if (got > 0) {
        Take(std::string_view(chunk, static_cast<size_t>(got)));
        more = true;
      } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        MarkLost();  // end of file, or EIO from a terminal whose other side is gone
        return false;
      }
    }
  }
  if ((revents & kHangupEvents) != 0) MarkLost();
  return more && !lost_;
}

// Telnet commands come out first: they are bytes of their own, never UTF-8.
void LineIo::Take(std::string_view bytes) {
  if (!telnet_ && !utf8_) {
    buffer_.append(bytes);
    return;
  }
  std::string data;
  if (telnet_) {
    filter_.Filter(bytes, data);
    bytes = data;
  }
  if (utf8_) {
    decoder_.Decode(bytes, buffer_);
  } else {
    buffer_.append(bytes);
  }
}

bool LineIo::CheckLost() {
  if (!lost_ && HangupSignalled()) MarkLost();
  // While bytes are buffered the next read can wait: they are taken first.
  if (!lost_ && Buffered() == 0) Fill();
  if (!lost_ && Queued() > 0 && !holding_) SendQueued();
  if (!lost_ && output_.fd >= 0 && !sameFile_) {
    pollfd p = {output_.Use(), 0, 0};  // a pipe whose reader has gone reports POLLERR
    if (poll(&p, 1, 0) > 0 && (p.revents & kHangupEvents) != 0) MarkLost();
  }
  return lost_;
}

void LineIo::Purge() {
  decoder_.Reset();
  buffer_.clear();
  head_ = 0;
  polled_ = Polled::kUnknown;
  size_t purged = 0;
  while (purged < kMaxPurged && Fill()) {
    purged += buffer_.size();
    buffer_.clear();
    head_ = 0;
  }
}

bool LineIo::ByteWaiting() {
  if (Buffered() == 0) Fill();
  return Buffered() > 0;
}

uint8_t LineIo::TakeByte() {
  if (!ByteWaiting()) return 0;
  return static_cast<uint8_t>(buffer_[head_++]);
}

void LineIo::Send(std::string_view bytes) {
  if (!lost_ && HangupSignalled()) MarkLost();
  if (lost_ || output_.fd < 0) {
    if (watching_) RaiseCarrierLost();
    return;
  }
  // UTF-8 never holds the byte 255, so the converted text needs no telnet escaping.
  if (utf8_) {
    SendRaw(Cp437TextToUtf8(bytes));
  } else if (telnet_ && bytes.find('\xff') != std::string_view::npos) {
    SendRaw(EscapeTelnetOutput(bytes));
  } else {
    SendRaw(bytes);
  }
}

void LineIo::SendVerbatim(std::string_view bytes) {
  if (!lost_ && output_.fd >= 0) SendRaw(bytes);
}

long LineIo::TryWrite(const char* from, size_t size) {
  if (!output_.socket && !output_.nonblocking) {
    pollfd p = {output_.Use(), POLLOUT, 0};
    if (poll(&p, 1, 0) <= 0) return 0;
    if ((p.revents & POLLOUT) == 0) {
      MarkLost();  // POLLERR, POLLHUP or POLLNVAL only
      return -1;
    }
  }
  long sent = WriteSome(from, size);
  if (sent >= 0) return sent;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  MarkLost();  // EPIPE, EIO, ECONNRESET and the like
  return -1;
}

void LineIo::SendQueued() {
  // A stretch in which nobody sent on (the sysop's shell, a pause) is not the caller's
  // stall: the wait loop sends on at least once a second.
  int64_t now = NowMs();
  if (now - lastAttemptMs_ > notSendingMilliseconds_) lastProgressMs_ += now - lastAttemptMs_;
  lastAttemptMs_ = now;
  while (!lost_ && Queued() > 0) {
    long sent = TryWrite(queued_.data() + queuedHead_, Queued());
    if (sent <= 0) break;
    queuedHead_ += static_cast<size_t>(sent);
    lastProgressMs_ = NowMs();
  }
  if (Queued() == 0) {
    queued_.clear();
    queuedHead_ = 0;
  } else if (!lost_ && NowMs() - lastProgressMs_ > stallMilliseconds_) {
    MarkLost();  // the peer has taken nothing for too long
  }
}

void LineIo::SendRaw(std::string_view bytes) {
  if (!holding_) SendQueued();
  if (lost_) return;
  if (Queued() == 0 && holding_) lastProgressMs_ = lastAttemptMs_ = NowMs();
  if (Queued() == 0 && !holding_) {
    long sent = TryWrite(bytes.data(), bytes.size());
    if (sent < 0) return;
    bytes.remove_prefix(static_cast<size_t>(sent));
    if (bytes.empty()) return;
    lastProgressMs_ = lastAttemptMs_ = NowMs();
  }
  if (queuedHead_ > 0 && queuedHead_ >= queued_.size() / 2) {
    queued_.erase(0, queuedHead_);
    queuedHead_ = 0;
  }
  queued_.append(bytes);
  if (holding_ && Queued() >= kHeldBytes) SendQueued();
  // Past the bound the sender waits, as a full line makes any sender wait.
  if (Queued() > kMaxQueued) WaitToSend(kMaxQueued, -1);
}

void LineIo::WaitToSend(size_t leftAtMost, int64_t deadlineMs) {
  while (!lost_ && Queued() > leftAtMost) {
    int64_t now = NowMs();
    if (deadlineMs >= 0 && now >= deadlineMs) return;
    int64_t wait = std::clamp<int64_t>(lastProgressMs_ + stallMilliseconds_ - now + 1, 1, 1000);
    if (deadlineMs >= 0) wait = std::min(wait, deadlineMs - now);
    pollfd p = {output_.Use(), POLLOUT, 0};
    int ready = poll(&p, 1, static_cast<int>(wait));
    if (ready < 0 && errno != EINTR) return MarkLost();
    if (HangupSignalled()) return MarkLost();
    if (ready > 0 && (p.revents & POLLOUT) == 0) return MarkLost();  // POLLERR, POLLHUP or POLLNVAL only
    SendQueued();
  }
}

void LineIo::SendPending() {
  if (!lost_ && HangupSignalled()) MarkLost();
  if (!lost_ && Queued() > 0) SendQueued();
}

void LineIo::HoldOutput(bool on) {
  holding_ = on;
  if (!on && !lost_ && output_.fd >= 0 && Queued() > 0) SendQueued();
}

int LineIo::PendingOutputHandle() const { return !lost_ && Queued() > 0 ? output_.Use() : -1; }

void LineIo::Flush(int milliseconds) {
  if (!lost_ && Queued() > 0) WaitToSend(0, NowMs() + milliseconds);
}

}  // namespace lintel
