// SPDX-License-Identifier: MIT
// A descriptor closed when its guard goes, unless released first: for the paths where a
// failure (an exception, an early return) would otherwise leave it open.
#pragma once

#include <unistd.h>

#include <utility>

namespace lintel {

class FdGuard {
 public:
  explicit FdGuard(int fd = -1) noexcept : fd_(fd) {}
  ~FdGuard() { reset(); }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  FdGuard(FdGuard&& other) noexcept : fd_(other.release()) {}
  FdGuard& operator=(FdGuard&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  int get() const { return fd_; }
  /// Hands the descriptor over: the guard no longer closes it.
  int release() { return std::exchange(fd_, -1); }
  /// Closes the descriptor held (once: Linux frees it even when close reports an error)
  /// and holds fd instead.
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

}  // namespace lintel
