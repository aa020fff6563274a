// SPDX-License-Identifier: MIT
#include "watch/watch_client.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/watch_directory.h"
#include "terminal/cp437.h"

namespace lintel {

namespace {

// The monotonic clock keeps a change of the system time from moving the deadline in ListNodes. 2 s
// and 345678901 ns give 2345.
int64_t SteadyMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A door under another uid could show us anything; only our own doors and root's count.
bool DoorAllowed(int fd, std::string& whyNot) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  // SO_PEERCRED has the kernel name the peer's uid, so the door cannot state it itself. If the
  // query fails, the door is refused.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    whyNot = std::string("SO_PEERCRED: ") + std::strerror(errno);
    return false;
  }
  // Run as uid 1000, this accepts doors of 1000 and 0 and refuses one of 1001.
  if (credentials.uid == geteuid() || credentials.uid == 0) return true;
  whyNot = "the socket is served by uid " + std::to_string(credentials.uid);
  return false;
}

// The node number, then the copy, for sorting "2" before "10" and "1" before "1-2".
std::pair<long, long> SortKey(const std::string& label) {
  // "1" gives {1, 1}, "1-2" gives {1, 2} and "10" gives {10, 1}; compared as text, "10" would come
  // before "2". std::stol throws on anything but a number, so labels must come from
  // WatchNodeLabel.
  size_t dash = label.find('-');
  long node = std::stol(label.substr(0, dash));
  long copy = dash == std::string::npos ? 1 : std::stol(label.substr(dash + 1));
  return {node, copy};
}

}  // namespace

std::string Utf8Of(std::string_view cp437) {
  std::string out;
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative.
  for (char c : cp437) out += Cp437ToUtf8(static_cast<uint8_t>(c));
  return out;
}

// On success the caller owns the descriptor and must close it; on every failure it is already
// closed.
int ConnectToDoor(const std::string& socketPath, std::string& whyNot) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too, because the copy below includes the closing zero
  // byte.
  if (socketPath.size() >= sizeof address.sun_path) {
    whyNot = socketPath + ": the path is too long for a socket";
    return -1;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    whyNot = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // The reason is built before close(), which may change errno.
    whyNot = socketPath + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  // The owner is checked before any byte is read from the door.
  if (!DoorAllowed(fd, whyNot)) {
    whyNot = socketPath + ": " + whyNot;
    close(fd);
    return -1;
  }
  return fd;
}

// Connects to all the doors first, then waits for them together under one deadline, so five silent
// doors cost the timeout once and not five times. No hello is sent; it reads until a state or a
// refusal comes.
std::vector<NodeListing> ListNodes(const std::string& directory, int timeoutMilliseconds) {
  struct Pending {
    NodeListing listing;
    int fd = -1;
    WatchMessageReader reader;
  };
  std::vector<Pending> nodes;
  if (DIR* folder = opendir(directory.c_str())) {
    while (dirent* entry = readdir(folder)) {
      std::string label = WatchNodeLabel(entry->d_name);
      if (label.empty()) continue;
      std::string whyNot;
      int fd = ConnectToDoor(directory + "/" + entry->d_name, whyNot);
      if (fd < 0) continue;  // stale: its door is gone
      Pending pending;
      pending.listing.label = label;
      pending.fd = fd;
      nodes.push_back(std::move(pending));
    }
    closedir(folder);
  }
  int64_t deadline = SteadyMilliseconds() + timeoutMilliseconds;
  for (;;) {
    // Rebuilt each turn from the doors still open. handles[i] and waiting[i] belong together, and
    // the pointers hold because nodes no longer grows.
    std::vector<pollfd> handles;
    std::vector<Pending*> waiting;
    for (Pending& node : nodes) {
      if (node.fd < 0) continue;
      handles.push_back({node.fd, POLLIN, 0});
      waiting.push_back(&node);
    }
    // With a timeout of 2000 and 300 ms gone, poll() waits 1700 at most.
    int64_t left = deadline - SteadyMilliseconds();
    if (handles.empty() || left <= 0) break;
    // After EINTR the revents are still 0, so the loop below passes over every door and the next
    // turn polls again.
    if (poll(handles.data(), handles.size(), static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (size_t i = 0; i < handles.size(); ++i) {
      if (handles[i].revents == 0) continue;
      Pending& node = *waiting[i];
      char buffer[8192];
      ssize_t count = read(node.fd, buffer, sizeof buffer);
      if (count > 0) node.reader.Feed(std::string_view(buffer, static_cast<size_t>(count)));
      char type;
      std::string payload;
      // The end of the stream or a real error finishes the door without an answer, and the listing
      // keeps answered false.
      bool done = count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN);
      // Messages of other types are read past until the one that settles this door.
      while (!done && node.reader.Next(type, payload)) {
        if (type == kWatchState) {
          DecodeWatchState(payload, node.listing.state);
          node.listing.answered = true;
          done = true;
        } else if (type == kWatchRefused) {
          node.listing.refusal = payload;
          done = true;
        }
      }
      if (done || node.reader.Broken()) {
        close(node.fd);
        // The -1 takes the door out of the next poll and keeps the clean-up below from closing it
        // twice.
        node.fd = -1;
      }
    }
  }
  std::vector<NodeListing> listed;
  for (Pending& node : nodes) {
    // Doors still open when the time is up are closed here and listed as unanswered.
    if (node.fd >= 0) close(node.fd);
    listed.push_back(node.listing);
  }
  std::sort(listed.begin(), listed.end(),
            [](const NodeListing& a, const NodeListing& b) { return SortKey(a.label) < SortKey(b.label); });
  return listed;
}

std::string ListingLine(const NodeListing& node) {
  // Tested before answered, which is false for a refused door too. The question marks hold the
  // places of caller and minutes, so a silent node 2 still has four columns.
  if (!node.refusal.empty()) return node.label + "\t?\t?\trefused: " + node.refusal;
  if (!node.answered) return node.label + "\t?\t?\tnot answering";
  return node.label + "\t" + Utf8Of(node.state.caller) + "\t" + std::to_string(node.state.minutesLeft) +
         "\t" + node.state.stage;
}

}  // namespace lintel
