// SPDX-License-Identifier: MIT
// The watch socket on real UNIX sockets in a temporary directory: naming and stale
// sockets, what a viewer is sent, keys back, refused peers and a viewer that stops reading.
#include "platform/watch_socket.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "framework/startup.h"
#include "platform/fake_platform.h"
#include "platform/merged_keyboard.h"
#include "platform/platform.h"
#include "platform/poll_waiter.h"
#include "platform/posix_clock.h"
#include "platform/watch_directory.h"
#include "terminal/key_parser.h"
#include "terminal/pc_keys.h"

namespace lintel {

namespace fs = std::filesystem;

namespace {

class WatchSocketTest : public testing::Test {
 protected:
  // Makes a new private root for each test but only names the watch directory inside it. Start()
  // has to create that directory, and a test can first put something unacceptable at the same
  // path.
  WatchSocketTest() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/drift-watch-XXXXXX";
    root_ = mkdtemp(pattern);
    directory_ = root_ + "/watch";
  }
  ~WatchSocketTest() override { fs::remove_all(root_); }

  EnvironmentLookup Environment() const {
    // The lookup captures a copy of the path and not the fixture, so it stays valid wherever the
    // socket keeps it.
    std::string directory = directory_;
    return [directory](std::string_view name) -> std::optional<std::string> {
      if (name == "LINTEL_WATCH_DIR") return directory;
      return std::nullopt;
    };
  }
  // A failed Start() is recorded with its reason but does not end the test; the caller still gets
  // the object.
  std::unique_ptr<WatchSocket> Started(int node) {
    auto watch = std::make_unique<WatchSocket>(clock_, Environment());
    std::string whyNot;
    EXPECT_TRUE(watch->Start(node, whyNot)) << whyNot;
    return watch;
  }

  std::string root_, directory_;
  FakeClock clock_;
};

// Returns a descriptor the caller must close, or -1. A stream connect completes as soon as the
// listening socket has queued it, so a test can connect first and call Serve() afterwards on the
// same thread.
int Connect(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address was zeroed and the copy stops one byte short, so the path stays terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A viewer the test drives: reads what has come while the door serves.
struct TestViewer {
  int fd = -1;
  WatchMessageReader reader;
  ScreenCells screen;
  WatchState state;
  std::map<char, int> counts;
  std::string refusal;
  bool ended = false;

  explicit TestViewer(int connected) : fd(connected) {}
  ~TestViewer() {
    if (fd >= 0) close(fd);
  }
  // Serves and reads until done() or the door closes; false at the deadline.
  template <typename Done>
  bool ReadUntil(WatchSocket& watch, Done done) {
    // The limit runs on the real clock and not on the fixture's clock_, because it bounds real
    // waiting on a socket.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && !ended && std::chrono::steady_clock::now() < deadline) {
      // Door and viewer share one thread, so nothing is sent unless the door is served on each
      // turn. The short poll below keeps these turns coming while no data is waiting.
      watch.Serve();
      pollfd entry{fd, POLLIN, 0};
      if (poll(&entry, 1, 10) <= 0) continue;
      char buffer[65536];
      ssize_t count = read(fd, buffer, sizeof buffer);
      // Zero means the door closed the connection and a negative count means an error such as a
      // reset; both end the viewer.
      if (count <= 0) {
        ended = true;
        break;
      }
      reader.Feed(std::string_view(buffer, static_cast<size_t>(count)));
      char type;
      std::string payload;
      // One read may hold several messages or part of one. The loop takes out those that are
      // complete, and the reader keeps its state between reads.
      while (reader.Next(type, payload)) {
        ++counts[type];
        if (type == kWatchFrame) {
          EXPECT_TRUE(ApplyWatchFrame(payload, screen));
        }
        if (type == kWatchState) {
          EXPECT_TRUE(DecodeWatchState(payload, state));
        }
        if (type == kWatchRefused) refusal = payload;
      }
    }
    // Asks once more, so a condition met by the last bytes before the close still counts. A test
    // that waits for the close passes a condition that is never true and then looks at ended.
    return done();
  }
  // The ASSERT leaves only this method, not the calling test. The messages sent here are small
  // enough to expect a single complete write.
  void Send(char type, std::string_view payload) const {
    std::string bytes = EncodeWatchMessage(type, payload);
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size()));
  }
};

// Builds a screen that differs for each n, so comparing screens shows which frame arrived. A cell
// has its attribute in the high byte and its character in the low one: 'f' becomes 0x1E66. For n =
// 1 the text has 7 characters and the cursor stands in column 8.
ScreenCells Numbered(int n) {
  ScreenCells screen;
  screen.cells.fill(0x0720);
  std::string text = "frame " + std::to_string(n);
  for (size_t i = 0; i < text.size(); ++i)
    screen.cells[i] = static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(text[i]));
  screen.cursorColumn = static_cast<int>(text.size()) + 1;
  return screen;
}

TEST_F(WatchSocketTest, DirectoryAndSocketAreOursAlone) {
  auto watch = Started(4);
  EXPECT_EQ(directory_ + "/node4.sock", watch->Path());
  struct stat status {};
  ASSERT_EQ(0, stat(directory_.c_str(), &status));
  EXPECT_EQ(0700u, status.st_mode & 0777);
  // lstat does not follow links, so a symbolic link to a socket would fail the type check below.
  ASSERT_EQ(0, lstat(watch->Path().c_str(), &status));
  EXPECT_TRUE(S_ISSOCK(status.st_mode));
  EXPECT_EQ(0600u, status.st_mode & 0777);
  watch->Stop();
  EXPECT_FALSE(fs::exists(directory_ + "/node4.sock"));
}

TEST_F(WatchSocketTest, UnsafeDirectoriesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"others may enter",
       [](const std::string& path) {
         mkdir(path.c_str(), 0755);
         // The umask can remove bits from the mode given to mkdir but does not affect chmod, so
         // this makes sure the directory really is open to others.
         chmod(path.c_str(), 0755);
       },
       "others have access"},
      {"a symbolic link",
       [this](const std::string& path) {
         // The target is a directory with an acceptable mode, which leaves the link itself as the
         // reason for refusal.
         mkdir((root_ + "/real").c_str(), 0700);
         symlink((root_ + "/real").c_str(), path.c_str());
       },
       "not a directory"},
      {"owned by another user",
       [](const std::string& path) {
         mkdir(path.c_str(), 0700);
         chown(path.c_str(), 65534, 65534);
       },
       "not by us"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(directory_);
    // Removing the link above does not remove its target, so the target is deleted separately.
    fs::remove_all(root_ + "/real");
    c.make(directory_);
    // Without root the chown fails and the directory is still ours, so there would be nothing to
    // refuse.
    if (std::string(c.name) == "owned by another user" && geteuid() != 0) continue;
    WatchSocket watch(clock_, Environment());
    std::string whyNot;
    EXPECT_FALSE(watch.Start(1, whyNot));
    EXPECT_NE(std::string::npos, whyNot.find(c.reason)) << whyNot;
    EXPECT_EQ("", watch.Path());
  }
}

TEST_F(WatchSocketTest, StaleSocketIsReplacedAndALiveDoorKeepsItsName) {
  // The fixture has only named the directory, and the bind below needs it to exist. An empty
  // string means the check has no objection.
  ASSERT_EQ("", CheckWatchDirectory(directory_, true));
  {  // a killed door's socket: bound, never removed
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (directory_ + "/node1.sock").c_str());
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
    // Closing a UNIX socket does not remove its name, so the file stays behind with nobody
    // listening on it.
    close(fd);
  }
  std::ofstream(directory_ + "/node2.sock") << "not a socket";
  auto first = Started(1);
  auto second = Started(1);
  auto other = Started(2);
  EXPECT_EQ(directory_ + "/node1.sock", first->Path());
  EXPECT_EQ(directory_ + "/node1-2.sock", second->Path());
  EXPECT_EQ(directory_ + "/node2-2.sock", other->Path());  // a file not ours is left alone
  EXPECT_TRUE(fs::is_regular_file(directory_ + "/node2.sock"));
  // Stopping one door must remove its own name and leave the second door's name in place.
  first->Stop();
  EXPECT_FALSE(fs::exists(directory_ + "/node1.sock"));
  EXPECT_TRUE(fs::exists(directory_ + "/node1-2.sock"));
}

TEST_F(WatchSocketTest, ViewerGetsStateAndWholeScreenThenEachChangeAndItsKeysComeBack) {
  auto watch = Started(3);
  watch->Present(Numbered(1));
  watch->Publish(WatchState{3, "Ann Lee", 110, 42, "question", true});
  TestViewer viewer(Connect(watch->Path()));
  ASSERT_GE(viewer.fd, 0);
  ASSERT_TRUE(viewer.ReadUntil(
      *watch, [&] { return viewer.counts[kWatchFrame] == 1 && viewer.counts[kWatchState] == 1; }));
  EXPECT_EQ(Numbered(1), viewer.screen);
  EXPECT_EQ("Ann Lee", viewer.state.caller);
  EXPECT_EQ(42, viewer.state.minutesLeft);

  watch->Present(Numbered(2));
  watch->Publish(WatchState{3, "Ann Lee", 110, 41, "question", true});
  watch->Publish(WatchState{3, "Ann Lee", 110, 41, "question", true});  // unchanged: not sent again
  watch->Bell();
  ASSERT_TRUE(viewer.ReadUntil(*watch, [&] { return viewer.counts[kWatchBell] == 1; }));
  EXPECT_EQ(Numbered(2), viewer.screen);
  EXPECT_EQ(2, viewer.counts[kWatchState]);

  viewer.Send(kWatchHello, "\x08");
  viewer.Send(kWatchKeys, "\x1b[A\x1bOBx\x08");
  viewer.Send(kWatchKeys, "\x1b");  // Esc alone, decided after the escape time
  for (int i = 0; i < 100 && watch->PendingMilliseconds() < 0; ++i) watch->Serve();
  clock_.Advance(kEscapeMilliseconds);
  EXPECT_EQ(ExtendedKey(kScanUp), watch->TakeKey());
  EXPECT_EQ(ExtendedKey(kScanDown), watch->TakeKey());
  EXPECT_EQ("x", watch->TakeKey());
  EXPECT_EQ("\b", watch->TakeKey());
  EXPECT_EQ("\x1b", watch->TakeKey());
  EXPECT_EQ("", watch->TakeKey());

  watch->Stop();
  EXPECT_TRUE(viewer.ReadUntil(*watch, [] { return false; }) || viewer.ended);
  EXPECT_TRUE(viewer.ended);
}

TEST_F(WatchSocketTest, BrokenViewerIsDroppedAndOthersGoOn) {
  auto watch = Started(5);
  watch->Present(Numbered(1));
  TestViewer bad(Connect(watch->Path())), good(Connect(watch->Path()));
  bad.Send(kWatchKeys, "");
  // Written raw, because EncodeWatchMessage would produce a well-formed message. The explicit
  // length fixes the five bytes that are sent.
  std::string garbage("K\xFF\xFF\xFF\xFF", 5);
  ASSERT_EQ(5, write(bad.fd, garbage.data(), garbage.size()));
  ASSERT_TRUE(bad.ReadUntil(*watch, [] { return false; }) || bad.ended);
  EXPECT_TRUE(bad.ended);
  watch->Present(Numbered(2));
  // The other viewer was connected throughout and must still receive a screen presented after the
  // broken one was dropped.
  ASSERT_TRUE(good.ReadUntil(*watch, [&] { return good.screen == Numbered(2); }));
  EXPECT_EQ(1, watch->ViewerCount());
}

TEST_F(WatchSocketTest, PeerOfAnotherUidIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  auto watch = Started(6);
  watch->Present(Numbered(1));
  // Only for this test may others reach the socket: the door's own check must refuse them.
  chmod(directory_.c_str(), 0755);
  chmod(root_.c_str(), 0755);
  chmod(watch->Path().c_str(), 0666);
  // The child is a separate process, so it returns the bytes it received through this pipe and the
  // parent does the checking.
  int pipeFds[2];
  ASSERT_EQ(0, pipe(pipeFds));
  pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    // The group has to change first: once the process has given up root it may no longer change
    // its group. _exit leaves without running the fixture's destructor, which would delete the
    // directory under the parent.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    int fd = Connect(watch->Path());
    if (fd < 0) _exit(4);
    std::string received;
    char buffer[4096];
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) received.append(buffer, count);
    ssize_t ignored = write(pipeFds[1], received.data(), received.size());
    (void)ignored;
    _exit(0);
  }
  // The parent's copy of the write end must be closed, or the read loop below would never see the
  // end of the data.
  close(pipeFds[1]);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waits without blocking, because the child's connection is answered only while this process
  // calls Serve().
  while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
    watch->Serve();
    usleep(2000);
  }
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(0, WEXITSTATUS(status));
  std::string received;
  char buffer[4096];
  for (ssize_t count; (count = read(pipeFds[0], buffer, sizeof buffer)) > 0;) received.append(buffer, count);
  close(pipeFds[0]);
  WatchMessageReader reader;
  reader.Feed(received);
  char type;
  std::string payload;
  ASSERT_TRUE(reader.Next(type, payload));
  EXPECT_EQ(kWatchRefused, type);  // no screen, no state: only the refusal
  EXPECT_NE(std::string::npos, payload.find("uid 65534")) << payload;
  EXPECT_FALSE(reader.Next(type, payload));
}

TEST_F(WatchSocketTest, StalledViewerCostsTheDoorABoundedBufferThenGetsTheWholeScreen) {
  auto watch = Started(7);
  watch->Present(Numbered(0));
  TestViewer viewer(Connect(watch->Path()));
  int small = 4096;
  setsockopt(viewer.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ASSERT_TRUE(viewer.ReadUntil(*watch, [&] { return viewer.counts[kWatchFrame] == 1; }));
  constexpr int kFrames = 20000;
  // The viewer reads nothing during this loop, while the door is served once in 100 frames, so the
  // frames pile up far faster than they can leave.
  for (int n = 1; n <= kFrames; ++n) {
    ScreenCells screen = Numbered(n);
    // n % 24 + 1 runs from 1 to 24 and, counted from zero, skips the top row, which holds the
    // frame text. Frame 20000 gives 8 + 1 = 9, the first cell of the tenth row.
    screen.cells[(n % 24 + 1) * kScreenColumns] = static_cast<uint16_t>(n);  // another row each time
    watch->Present(screen);
    if (n % 100 == 0) watch->Serve();
  }
  EXPECT_GT(watch->DroppedFrames(), kFrames / 2);
  EXPECT_GE(watch->Resyncs(), 1);
  ScreenCells last = Numbered(kFrames);
  last.cells[(kFrames % 24 + 1) * kScreenColumns] = static_cast<uint16_t>(kFrames);
  // Frames in between may be missing; what counts is that the viewer's screen ends up equal to the
  // last one presented.
  ASSERT_TRUE(viewer.ReadUntil(*watch, [&] { return viewer.screen == last; })) << viewer.screen.Dump();
}

}  // namespace

// The door's wait takes a viewer on when it connects, and reads its keys, with no
// deadline near: the listening socket and the viewers are in the wait's poll().
TEST_F(WatchSocketTest, TheWaitAcceptsAViewerAndReadsItsKeys) {
  auto watch = Started(6);
  watch->Present(Numbered(1));
  PollWaiter waiter(clock_, nullptr, nullptr);
  waiter.AddSource(watch.get());
  TestViewer viewer(Connect(watch->Path()));
  ASSERT_GE(viewer.fd, 0);
  auto start = std::chrono::steady_clock::now();
  auto waitFor = [&](auto done) {
    while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
      waiter.Wait(0, clock_.SteadyMilliseconds() + 60000);
  };
  waitFor([&] { return watch->ViewerCount() == 1; });
  EXPECT_EQ(1, watch->ViewerCount());
  viewer.Send(kWatchKeys, "q");
  waitFor([&] { return watch->KeyWaiting(); });
  EXPECT_EQ("q", watch->TakeKey());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The door's pauses go through the same wait: a viewer who connects during a plain pause
// is taken on and its keys read (they act at the next input), and its key ends a pause
// that a key may cut short.
TEST_F(WatchSocketTest, PausesServeAViewerAndItsKeyEndsAKeyPause) {
  PosixClock clock;
  WatchSocket watch(clock, Environment());
  std::string whyNot;
  ASSERT_TRUE(watch.Start(7, whyNot)) << whyNot;
  watch.Present(Numbered(1));
  FakeKeyboard local(clock);
  MergedKeyboard keys(local, watch);
  PollWaiter waiter(clock, nullptr, &keys);
  waiter.AddSource(&watch);
  Platform platform;
  platform.clock = &clock;
  platform.keyboard = &keys;
  platform.waiter = &waiter;
  platform.watch = &watch;
  InstallPlatform(platform);

  TestViewer viewer(Connect(watch.Path()));
  ASSERT_GE(viewer.fd, 0);
  viewer.Send(kWatchKeys, "q");
  WaitSeconds(1);
  EXPECT_EQ(1, watch.ViewerCount());
  EXPECT_EQ("q", keys.TakeKey());

  viewer.Send(kWatchKeys, "x");
  int64_t start = clock.SteadyMilliseconds();
  WaitMillisecondsOrKey(20000);
  EXPECT_LT(clock.SteadyMilliseconds() - start, 10000);
  EXPECT_EQ("x", keys.TakeKey());
  InstallPlatform(Platform{});
}

}  // namespace lintel
