// SPDX-License-Identifier: MIT
// The watch socket. Choosing the name, checking for a stale socket and binding happen
// under a lock file in the directory, so two doors starting at once with the same node
// number never remove each other's socket. Everything after start-up is non-blocking:
// accept, reads and writes are tried when the wait wakes and never waited for.
#include "platform/watch_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/raw_terminal.h"
#include "platform/watch_directory.h"
#include "terminal/key_parser.h"

namespace lintel {

namespace {

constexpr int kReadBytes = 4096;
constexpr size_t kMaxKeys = 256;
constexpr int64_t kAcceptRetryMilliseconds = 1000;

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // The terminating NUL must fit as well, so a path exactly as long as sun_path is refused too.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A socket file nobody listens on any more (its door was killed).
bool IsStale(const sockaddr_un& address) {
  // Only a refused connection proves that nobody listens. Any other outcome, a failed probe socket
  // included, counts as live, so Bind leaves the file alone.
  int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return false;
  int result = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  int error = errno;
  close(probe);
  return result != 0 && error == ECONNREFUSED;
}

// The kernel reports the peer's uid, so the viewer does not get to state it. Our own user and root
// pass; uid is filled in for others too, for the refusal text.
bool PeerAllowed(int fd, unsigned& uid) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  uid = credentials.uid;
  return credentials.uid == geteuid() || credentials.uid == 0;
}

class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& directory) {
    fd_ = open((directory + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~DirectoryLock() {
    if (fd_ >= 0) close(fd_);
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

// One connection. out holds whole messages in order and outFrom marks how far send has got,
// perhaps in the middle of one, so unsent bytes may be dropped only when the connection is given
// up.
struct WatchSocket::Viewer {
  int fd = -1;
  KeyParser parser;
  WatchMessageReader reader;
  std::string out;
  size_t outFrom = 0;
  std::unique_ptr<ScreenCells> last;  // what the viewer shows once out is taken
  bool behind = false;                // frames were dropped: the whole screen is owed
  bool stateOwed = false;
  bool closing = false;  // refused or gone: closed once out is sent (or at once)
  size_t Owed() const { return out.size() - outFrom; }
};

WatchSocket::WatchSocket(const Clock& clock, EnvironmentLookup environment)
    : clock_(clock), environment_(std::move(environment)) {}

WatchSocket::~WatchSocket() { Stop(); }

bool WatchSocket::Start(int node, std::string& whyNot) {
  if (started_) {
    whyNot = startError_;
    return startedWell_;
  }
  // Set before the work, so that a failed start is remembered as well and not tried again.
  started_ = true;
  std::string directory = WatchDirectoryPath(environment_);
  std::string problem = CheckWatchDirectory(directory, true);
  if (problem.empty()) {
    DirectoryLock lock(directory);
    startedWell_ = Bind(directory, node, problem);
  }
  startError_ = problem;
  whyNot = problem;
  return startedWell_;
}

// Takes the first name that is free or stale. With node 3 and a live door on node3.sock, copy 1 is
// skipped and node3-2.sock is tried; a stale node3.sock is removed and its name used again.
bool WatchSocket::Bind(const std::string& directory, int node, std::string& whyNot) {
  for (int copy = 1; copy <= kMaxWatchCopies; ++copy) {
    std::string path = directory + "/" + WatchSocketName(node, copy);
    sockaddr_un address;
    if (!FillAddress(path, address)) {
      whyNot = path + ": the path is too long for a socket";
      return false;
    }
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0) {
      if (!S_ISSOCK(status.st_mode) || !IsStale(address)) continue;  // a live door's, or not ours to remove
      unlink(path.c_str());
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      whyNot = std::string("socket: ") + std::strerror(errno);
      return false;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      int error = errno;
      close(fd);
      if (error == EADDRINUSE) continue;
      whyNot = path + ": " + std::strerror(error);
      return false;
    }
    // Nobody can connect before listen, and by then the mode is already 0600. The lstat fetches
    // the inode that Stop compares.
    if (chmod(path.c_str(), 0600) != 0 || listen(fd, 16) != 0 || lstat(path.c_str(), &status) != 0) {
      whyNot = path + ": " + std::strerror(errno);
      close(fd);
      unlink(path.c_str());
      return false;
    }
    listenFd_ = fd;
    path_ = path;
    inode_ = status.st_ino;
    // Taken from path_, which outlives this call, and not from the local path.
    SetEmergencyUnlinkPath(path_.c_str());
    return true;
  }
  whyNot = directory + ": node " + std::to_string(node) + " has " + std::to_string(kMaxWatchCopies) +
           " running doors already";
  return false;
}

// A second call, such as the destructor's, finds no viewers and listenFd_ at -1, and does nothing.
void WatchSocket::Stop() {
  for (auto& viewer : viewers_) close(viewer->fd);
  viewers_.clear();
  if (listenFd_ >= 0) {
    close(listenFd_);
    listenFd_ = -1;
    SetEmergencyUnlinkPath(nullptr);
    struct stat status {};
    // The inode tells our socket from one that another door may have bound under the same name
    // since.
    if (lstat(path_.c_str(), &status) == 0 && status.st_ino == inode_) unlink(path_.c_str());
  }
}

void WatchSocket::Publish(const WatchState& state) {
  if (hasState_ && state == state_) return;
  state_ = state;
  hasState_ = true;
  std::string payload = EncodeWatchState(state_);
  for (auto& viewer : viewers_) {
    if (viewer->closing) continue;
    // Only the debt is noted; Offer later encodes state_ as it is then, so states in between are
    // skipped.
    if (viewer->Owed() > kWatchViewerBufferBytes) {
      viewer->stateOwed = true;
    } else {
      Queue(*viewer, kWatchState, payload);
      Flush(*viewer);
    }
  }
}

// The copy is kept so that Accept and Serve can offer it, without a new Present, to viewers that
// connect later or were behind.
void WatchSocket::Present(const ScreenCells& screen) {
  if (screen_)
    *screen_ = screen;
  else
    screen_ = std::make_unique<ScreenCells>(screen);
  for (auto& viewer : viewers_) Offer(*viewer);
}

void WatchSocket::Bell() {
  for (auto& viewer : viewers_) {
    if (viewer->closing || viewer->Owed() > kWatchViewerBufferBytes) continue;  // a late bell is no use
    Queue(*viewer, kWatchBell, "");
    Flush(*viewer);
  }
}

// The newest screen for one viewer, unless it is too far behind to take it now.
void WatchSocket::Offer(Viewer& viewer) {
  if (viewer.closing || !screen_) return;
  // The limit is tested before queueing, so one message may carry the buffer past it. Five frames
  // dropped in a row for one viewer add 1 to resyncs_ and 5 to droppedFrames_.
  if (viewer.Owed() > kWatchViewerBufferBytes) {
    if (!viewer.behind) ++resyncs_;
    viewer.behind = true;
    ++droppedFrames_;
    return;
  }
  if (viewer.behind) viewer.last.reset();  // what it missed is gone: the whole screen
  viewer.behind = false;
  if (viewer.stateOwed && hasState_) Queue(viewer, kWatchState, EncodeWatchState(state_));
  viewer.stateOwed = false;
  // A state queued just above then waits for a later Flush; AddWaitHandles asks for room while
  // bytes are owed.
  if (viewer.last && *viewer.last == *screen_) return;
  Queue(viewer, kWatchFrame, EncodeWatchFrame(viewer.last.get(), *screen_));
  if (viewer.last)
    *viewer.last = *screen_;
  else
    viewer.last = std::make_unique<ScreenCells>(*screen_);
  Flush(viewer);
}

void WatchSocket::Queue(Viewer& viewer, char type, std::string_view payload) {
  if (viewer.outFrom > 0 && viewer.outFrom == viewer.out.size()) {
    viewer.out.clear();
    viewer.outFrom = 0;
  }
  viewer.out += EncodeWatchMessage(type, payload);
}

// Sends until nothing is owed or the socket is full; in the second case the rest waits for the
// next Flush. MSG_NOSIGNAL turns a closed peer into an error return in place of SIGPIPE.
void WatchSocket::Flush(Viewer& viewer) {
  while (viewer.Owed() > 0) {
    ssize_t count =
        send(viewer.fd, viewer.out.data() + viewer.outFrom, viewer.Owed(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count > 0) {
      viewer.outFrom += static_cast<size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    viewer.closing = true;  // gone
    viewer.out.clear();
    viewer.outFrom = 0;
    return;
  }
  viewer.out.clear();
  viewer.outFrom = 0;
}

void WatchSocket::Accept() {
  while (AcceptOne()) {
  }
}

bool WatchSocket::AcceptOne() {
  int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) {
    // The socket stays readable while a viewer waits that could not be taken (no
    // descriptors left): it is left out of the waits for a second, never spun on.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
      acceptAgainMs_ = clock_.SteadyMilliseconds() + kAcceptRetryMilliseconds;
    return false;
  }
  acceptAgainMs_ = -1;
  auto viewer = std::make_unique<Viewer>();
  viewer->fd = fd;
  unsigned uid = 0;
  if (!PeerAllowed(fd, uid)) {
    viewer->closing = true;
    Queue(*viewer, kWatchRefused, "uid " + std::to_string(uid) + " may not watch this door");
  } else if (static_cast<int>(viewers_.size()) >= kMaxWatchViewers) {
    viewer->closing = true;
    // The state first: a list asks for no more, so sixteen viewers never keep it out.
    if (hasState_) Queue(*viewer, kWatchState, EncodeWatchState(state_));
    Queue(*viewer, kWatchRefused, "too many viewers");
  } else {
    if (hasState_) Queue(*viewer, kWatchState, EncodeWatchState(state_));
    Offer(*viewer);
  }
  Flush(*viewer);
  viewers_.push_back(std::move(viewer));
  return true;
}

void WatchSocket::Read(Viewer& viewer) {
  char buffer[kReadBytes];
  ssize_t count = recv(viewer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    viewer.closing = true;
    viewer.out.clear();
    viewer.outFrom = 0;
    return;
  }
  if (count < 0) return;
  viewer.reader.Feed(std::string_view(buffer, static_cast<size_t>(count)));
  char type;
  std::string payload;
  // One read may end inside a message or hold several; the reader keeps the remainder for the next
  // one.
  while (viewer.reader.Next(type, payload)) {
    if (type == kWatchHello && payload.size() == 1) {
      viewer.parser = KeyParser(static_cast<uint8_t>(payload[0]));
    } else if (type == kWatchKeys) {
      viewer.parser.Feed(payload, clock_.SteadyMilliseconds());
      CollectKeys(viewer);
    }
  }
  if (viewer.reader.Broken()) {
    viewer.closing = true;
    viewer.out.clear();
    viewer.outFrom = 0;
  }
}

void WatchSocket::CollectKeys(Viewer& viewer) {
  while (viewer.parser.HasKey()) {
    // Taken from the parser even when keys_ is full; otherwise HasKey would stay true and the loop
    // would not end.
    std::string key = viewer.parser.TakeKey();
    if (keys_.size() < kMaxKeys) keys_.push_back(std::move(key));
  }
}

void WatchSocket::Serve() {
  if (listenFd_ >= 0) Accept();
  for (auto& viewer : viewers_) ServeViewer(*viewer);
  DropClosed();
}

void WatchSocket::ServeReady(std::span<const WaitHandle> handles) {
  auto ready = [&handles](int fd) {
    return std::any_of(handles.begin(), handles.end(),
                       [fd](const WaitHandle& h) { return h.fd == fd && h.ready; });
  };
  size_t known = viewers_.size();  // one accepted now was served as it came
  bool retry = acceptAgainMs_ >= 0 && clock_.SteadyMilliseconds() >= acceptAgainMs_;
  if (listenFd_ >= 0 && (retry || ready(listenFd_))) AcceptOne();
  for (size_t i = 0; i < known; ++i) {
    if (ready(viewers_[i]->fd)) ServeViewer(*viewers_[i]);
  }
  DropClosed();
}

int64_t WatchSocket::ServeByMs() const { return acceptAgainMs_ >= 0 ? acceptAgainMs_ : Waiter::kNoDeadline; }

void WatchSocket::ServeViewer(Viewer& viewer) {
  if (!viewer.closing) Read(viewer);
  Flush(viewer);
  if (!viewer.closing && viewer.behind && viewer.Owed() <= kWatchViewerBufferBytes) Offer(viewer);
}

void WatchSocket::DropClosed() {
  std::erase_if(viewers_, [](const std::unique_ptr<Viewer>& viewer) {
    if (!viewer->closing || viewer->Owed() > 0) return false;
    close(viewer->fd);
    return true;
  });
}

void WatchSocket::AddWaitHandles(std::vector<WaitHandle>& handles) const {
  if (listenFd_ >= 0 && acceptAgainMs_ < 0) handles.push_back({listenFd_, true, false});
  for (const auto& viewer : viewers_) handles.push_back({viewer->fd, !viewer->closing, viewer->Owed() > 0});
}

bool WatchSocket::KeyWaiting() {
  // Expire lets a partial sequence that has waited long enough be decided. While keys_ holds
  // something this is put off, as the answer is already yes.
  if (keys_.empty()) {
    int64_t now = clock_.SteadyMilliseconds();
    for (auto& viewer : viewers_) {
      viewer->parser.Expire(now);
      CollectKeys(*viewer);
    }
  }
  return !keys_.empty();
}

std::string WatchSocket::TakeKey() {
  if (!KeyWaiting()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

int WatchSocket::PendingMilliseconds() const {
  int soonest = -1;
  int64_t now = clock_.SteadyMilliseconds();
  for (const auto& viewer : viewers_) {
    int pending = viewer->parser.PendingMilliseconds(now);
    // The nearest one wins: 40, -1 and 25 give 25; -1 remains when no viewer has anything pending.
    if (pending >= 0 && (soonest < 0 || pending < soonest)) soonest = pending;
  }
  return soonest;
}

}  // namespace lintel
