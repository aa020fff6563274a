// SPDX-License-Identifier: MIT
#include "platform/dial.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fd_guard.h"

namespace lintel {

namespace {

// Connects without blocking past timeoutMs; the socket is left blocking, as a BBS's is.
bool ConnectWithin(int fd, const addrinfo& address, int timeoutMs, std::string& error) {
  // Kept so that success can put the blocking mode back; the failure returns skip that, as
  // DialTcp's guard then closes the socket.
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      error = std::strerror(errno);
      return false;
    }
    pollfd wait{fd, POLLOUT, 0};
    int ready;
    do ready = poll(&wait, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready == 0) {
      error = "no answer";
      return false;
    }
    // POLLOUT only says that the attempt has ended; SO_ERROR tells how, for example ECONNREFUSED
    // for a refused port.
    int result = 0;
    socklen_t size = sizeof result;
    if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0 || result != 0) {
      error = std::strerror(ready < 0 ? errno : result);
      return false;
    }
  }
  fcntl(fd, F_SETFL, flags);
  return true;
}

}  // namespace

int DialTcp(const std::string& host, const std::string& port, int timeoutMs, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port must be a number: "23" is accepted, while "telnet" fails in getaddrinfo.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); status != 0) {
    error = gai_strerror(status);
    return -1;
  }
  // Stands only until an attempt fails and overwrites it, so the last failure is the one reported.
  // Text can remain after a success: the returned descriptor decides.
  error = "no address";
  int connected = -1;
  // Timeouts add up: three silent addresses at 5000 ms each take about 15 seconds.
  for (addrinfo* address = found; address != nullptr && connected < 0; address = address->ai_next) {
    FdGuard fd(socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol));
    if (fd.get() < 0) {
      error = std::strerror(errno);
      continue;
    }
    // Without release the guard would close the connected socket at the end of this pass.
    if (ConnectWithin(fd.get(), *address, timeoutMs, error)) connected = fd.release();
  }
  freeaddrinfo(found);
  return connected;
}

}  // namespace lintel
