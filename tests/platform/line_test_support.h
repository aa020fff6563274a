// SPDX-License-Identifier: MIT
// Helpers for the serial-line tests on real descriptors: the peer's side of a socketpair,
// pipe pair or pseudo-terminal, and waiting (with a generous deadline) for what is expected.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

#include "platform/serial_line.h"

namespace lintel {

namespace line_test {

constexpr int kDeadlineMs = 20000;

inline int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

inline void WriteToPeer(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

/// What the peer reads on fd, until size bytes have come or the deadline passes.
inline std::string ReadFromPeer(int fd, size_t size) {
  std::string got;
  int64_t deadline = NowMs() + kDeadlineMs;
  while (got.size() < size && NowMs() < deadline) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0 || (p.revents & POLLIN) == 0) continue;
    char chunk[4096];
    ssize_t n = read(fd, chunk, std::min(sizeof chunk, size - got.size()));
    if (n <= 0) break;
    got.append(chunk, static_cast<size_t>(n));
  }
  return got;
}

/// What is waiting for the peer on fd now, or comes within 10 ms.
inline std::string ReadFromPeerNow(int fd) {
  std::string got;
  pollfd p = {fd, POLLIN, 0};
  char chunk[4096];
  while (poll(&p, 1, got.empty() ? 10 : 0) > 0 && (p.revents & POLLIN) != 0) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<size_t>(n));
  }
  return got;
}

/// True when nothing is waiting for the peer on fd right now.
inline bool PeerHasNothing(int fd) {
  pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, 0) == 0;
}

/// Bytes taken from the line until size have come or the deadline passes.
inline std::string TakeFromLine(SerialLine& line, size_t size) {
  std::string got;
  int64_t deadline = NowMs() + kDeadlineMs;
  while (got.size() < size && NowMs() < deadline) {
    if (line.ByteWaiting()) {
      got += static_cast<char>(line.TakeByte());
      continue;
    }
    pollfd p = {line.WaitHandle(), POLLIN, 0};
    poll(&p, 1, 100);
  }
  return got;
}

/// Waits until the line reports the carrier lost; false at the deadline.
inline bool WaitForCarrierLoss(SerialLine& line) {
  int64_t deadline = NowMs() + kDeadlineMs;
  while (!line.CarrierLost()) {
    if (NowMs() >= deadline) return false;
    pollfd p = {line.WaitHandle(), POLLIN, 0};
    poll(&p, 1, 100);
  }
  return true;
}

/// Every byte value once.
inline std::string AllByteValues() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes;
}

}  // namespace line_test

}  // namespace lintel
