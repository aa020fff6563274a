// SPDX-License-Identifier: MIT
// The door's side of the watch socket: CPU per screen change (a typed character) with no
// viewer, one viewer reading everything, and one that never reads; what the stalled one
// costs in memory is bounded by kWatchViewerBufferBytes. Figures only; never fails.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/fake_platform.h"
#include "platform/watch_socket.h"

using namespace lintel;

namespace {

constexpr int kFrames = 20000;

double ThreadCpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

int Connect(const std::string& path, int receiveBuffer) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::perror("connect");
  return fd;
}

// Presents kFrames screens, each one more typed character, serving as the wait would
// every 50; the presenting thread's CPU per frame in microseconds.
double PresentFrames(WatchSocket& watch) {
  ScreenCells screen;
  screen.cells.fill(0x0720);
  double start = ThreadCpuMicroseconds();
  for (int n = 0; n < kFrames; ++n) {
    int cell = (n % (23 * kScreenColumns));
    screen.cells[cell] = static_cast<uint16_t>(0x0A00 | ('a' + n % 26));
    screen.cursorRow = cell / kScreenColumns + 1;
    screen.cursorColumn = cell % kScreenColumns + 1;
    watch.Present(screen);
    if (n % 50 == 0) watch.Serve();
  }
  return (ThreadCpuMicroseconds() - start) / kFrames;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/drift-watch-bench-XXXXXX";
  std::string root = mkdtemp(pattern);
  std::string directory = root + "/watch";
  FakeClock clock;
  WatchSocket watch(clock, [&](std::string_view name) -> std::optional<std::string> {
    if (name == "LINTEL_WATCH_DIR") return directory;
    return std::nullopt;
  });
  std::string whyNot;
  if (!watch.Start(1, whyNot)) {
    std::fprintf(stderr, "watch socket: %s\n", whyNot.c_str());
    return 0;
  }
  double alone = PresentFrames(watch);

  int reading = Connect(watch.Path(), 0);
  std::atomic<bool> stop{false};
  std::atomic<long> received{0};
  std::thread reader([&] {
    char buffer[65536];
    while (!stop) {
      pollfd entry{reading, POLLIN, 0};
      if (poll(&entry, 1, 20) <= 0) continue;
      ssize_t count = read(reading, buffer, sizeof buffer);
      if (count <= 0) break;
      received += count;
    }
  });
  watch.Serve();
  double watched = PresentFrames(watch);
  stop = true;
  reader.join();
  close(reading);
  watch.Serve();

  int stalled = Connect(watch.Path(), 4096);
  watch.Serve();
  long droppedBefore = watch.DroppedFrames();
  double stalledCost = PresentFrames(watch);
  long dropped = watch.DroppedFrames() - droppedBefore;

  std::printf(
      "per screen change: no viewer %.2f us, one reading viewer %.2f us (%.2f us added; %.1f KiB sent "
      "for %d changes), one stalled viewer %.2f us (%ld of %d frames dropped; at most %zu KiB held for it)\n",
      alone, watched, watched - alone, received / 1024.0, kFrames, stalledCost, dropped, kFrames,
      kWatchViewerBufferBytes / 1024 + 5);
  close(stalled);
  watch.Stop();
  std::filesystem::remove_all(root);
  return 0;
}
