// SPDX-License-Identifier: MIT
#include "platform/terminal_mirror.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "terminal/terminal_renderer.h"

namespace lintel {

#define ESC "\x1b"
#define ENTER_SCREEN ESC "[?1049h" ESC "[0m" ESC "[H" ESC "[2J"
#define LEAVE_SCREEN ESC "[0m" ESC "[?25h" ESC "[?7h" ESC "[?1049l"

namespace {

struct Pty {
  int master = -1, slave = -1;
  Pty() {
    EXPECT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    if (master >= 0) close(master);
    close(slave);
  }
  // Reads until the bytes read end in what, waiting generously for the pty.
  std::string ReadUntil(const std::string& what) {
    std::string text;
    while (text.size() < what.size() || text.compare(text.size() - what.size(), what.size(), what) != 0) {
      pollfd entry{master, POLLIN, 0};
      if (poll(&entry, 1, 20000) != 1) break;
      char buffer[4096];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) text.append(buffer, n);
    }
    return text;
  }
  bool NothingToRead() const {
    pollfd entry{master, POLLIN, 0};
    return poll(&entry, 1, 0) == 0;
  }
};

ScreenCells Frame(const std::string& text, uint8_t attribute = 0x1E) {
  ScreenCells frame;
  frame.cells.fill(0x0720);
  for (size_t i = 0; i < text.size(); ++i)
    frame.cells[i] = static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(text[i]));
  return frame;
}

}  // namespace

TEST(TerminalMirror, DrawsChangesBetweenBeginAndEnd) {
  Pty pty;
  TerminalMirror mirror(pty.slave);
  ScreenCells first = Frame("\xC9\xCD\xBB"), second = Frame("\xC9\xCD\xBB ok");
  mirror.Present(first);  // before Begin: kept, not drawn
  EXPECT_TRUE(pty.NothingToRead());
  mirror.Begin();
  mirror.Present(first);  // no change
  mirror.Present(second);
  mirror.Bell();
  mirror.Repaint();
  mirror.Present(second);
  mirror.End();
  std::string expected = ENTER_SCREEN + RenderFrame(nullptr, first) + RenderFrame(&first, second) + "\a" +
                         RenderFrame(nullptr, second) + LEAVE_SCREEN;
  EXPECT_EQ(expected, pty.ReadUntil(LEAVE_SCREEN));
  mirror.End();
  mirror.Present(first);
  EXPECT_TRUE(pty.NothingToRead());
  EXPECT_FALSE(mirror.Gone());
}

// Nobody reads the terminal for a while: the door goes on, frames in between are
// skipped, and the newest one arrives once the terminal takes bytes again.
TEST(TerminalMirror, StalledTerminalNeverBlocksAndCatchesUp) {
  Pty pty;
  TerminalMirror mirror(pty.slave);
  mirror.Begin();
  for (int i = 0; i < 2000; ++i)
    mirror.Present(Frame(std::string(1000, static_cast<char>('A' + i % 26)), static_cast<uint8_t>(i)));
  ScreenCells latest = Frame("LATEST", 0x4F);
  mirror.Present(latest);
  std::string seen;
  while (seen.find("LATEST") == std::string::npos) {
    pollfd entry{pty.master, POLLIN, 0};
    ASSERT_EQ(1, poll(&entry, 1, 20000));
    char buffer[65536];
    ssize_t n = read(pty.master, buffer, sizeof buffer);
    if (n > 0) seen.append(buffer, n);
    mirror.Catchup();
  }
  EXPECT_LT(seen.size(), 2000u * 1000u);  // most frames were never sent
  EXPECT_FALSE(mirror.Gone());
}

TEST(TerminalMirror, GoneTerminalIsLeftAlone) {
  {
    Pty pty;
    TerminalMirror mirror(pty.slave);
    mirror.Begin();
    close(pty.master);
    pty.master = -1;
    mirror.Present(Frame("hello"));
    mirror.Bell();
    EXPECT_TRUE(mirror.Gone());
    mirror.End();
  }
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  close(fds[0]);
  TerminalMirror mirror(fds[1]);  // a pipe without a reader: EPIPE, and no SIGPIPE
  mirror.Begin();
  mirror.Present(Frame("hello"));
  EXPECT_TRUE(mirror.Gone());
  mirror.End();
  EXPECT_EQ(0, fcntl(fds[1], F_GETFL) & O_NONBLOCK);  // the shared descriptor is left as it was
  close(fds[1]);
}

}  // namespace lintel
