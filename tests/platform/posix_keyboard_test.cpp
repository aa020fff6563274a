// SPDX-License-Identifier: MIT
#include "platform/posix_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "platform/fake_platform.h"
#include "terminal/pc_keys.h"

namespace lintel {

#define ESC "\x1b"

namespace {

struct Pipe {
  int in = -1, out = -1;  // read end, write end
  Pipe() {
    int fds[2];
    EXPECT_EQ(0, pipe(fds));
    in = fds[0], out = fds[1];
  }
  ~Pipe() {
    if (in >= 0) close(in);
    CloseWriter();
  }
  void Write(const std::string& bytes) const {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(out, bytes.data(), bytes.size()));
  }
  void CloseWriter() {
    if (out >= 0) close(out);
    // The destructor calls this again after a test has closed the writer itself. The -1 keeps that
    // second call from closing a descriptor number that may by then belong to something else.
    out = -1;
  }
};

// The pty hands bytes on asynchronously: wait (generously) until the slave has some.
bool WaitReadable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, 20000) == 1;
}

}  // namespace

TEST(PosixKeyboard, ReadsKeysWithoutWaiting) {
  Pipe pipe;
  FakeClock clock;
  PosixKeyboard keyboard(pipe.in, clock);
  EXPECT_FALSE(keyboard.KeyWaiting());
  EXPECT_EQ("", keyboard.TakeKey());
  pipe.Write(ESC
             "[A"
             "x\r\n");
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_EQ(ExtendedKey(kScanUp), keyboard.TakeKey());
  EXPECT_EQ("x", keyboard.TakeKey());
  EXPECT_EQ("\r", keyboard.TakeKey());
  EXPECT_EQ("", keyboard.TakeKey());
  EXPECT_EQ(pipe.in, keyboard.WaitHandle());
}

TEST(PosixKeyboard, EscAloneAfterTheEscapeTimeOnTheClock) {
  Pipe pipe;
  FakeClock clock;
  PosixKeyboard keyboard(pipe.in, clock);
  EXPECT_EQ(-1, keyboard.PendingMilliseconds());
  pipe.Write(ESC);
  EXPECT_EQ("", keyboard.TakeKey());
  EXPECT_EQ(kEscapeMilliseconds, keyboard.PendingMilliseconds());
  clock.Advance(30);
  pipe.Write("[");  // still a sequence under way
  EXPECT_FALSE(keyboard.KeyWaiting());
  clock.Advance(5);
  pipe.Write("D");
  EXPECT_EQ(ExtendedKey(kScanLeft), keyboard.TakeKey());
  pipe.Write(ESC);
  EXPECT_FALSE(keyboard.KeyWaiting());
  clock.Advance(kEscapeMilliseconds);
  EXPECT_EQ(0, keyboard.PendingMilliseconds());
  EXPECT_EQ("\x1b", keyboard.TakeKey());
}

TEST(PosixKeyboard, TypeaheadBeyondTheQueueIsKept) {
  Pipe pipe;
  FakeClock clock;
  PosixKeyboard keyboard(pipe.in, clock);
  std::string typed;
  for (int i = 0; i < 10000; ++i) typed += static_cast<char>('a' + i % 26);
  // All 10000 bytes must fit in the pipe's buffer, since nothing reads until this blocking write
  // returns.
  pipe.Write(typed);
  std::string taken;
  for (std::string key; !(key = keyboard.TakeKey()).empty();) taken += key;
  EXPECT_EQ(typed, taken);
}

TEST(PosixKeyboard, EndOfInputEndsTheKeysAndTheWaiting) {
  Pipe pipe;
  FakeClock clock;
  PosixKeyboard keyboard(pipe.in, clock);
  pipe.Write("ab");
  pipe.CloseWriter();
  EXPECT_EQ("a", keyboard.TakeKey());
  EXPECT_EQ("b", keyboard.TakeKey());
  EXPECT_EQ("", keyboard.TakeKey());
  EXPECT_TRUE(keyboard.Closed());
  EXPECT_EQ(-1, keyboard.WaitHandle());
  EXPECT_FALSE(keyboard.KeyWaiting());
}

TEST(PosixKeyboard, TerminalEraseCharacterAndHangUp) {
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  termios modes{};
  tcgetattr(slave, &modes);
  // Raw mode turns ICANON off. Otherwise the line discipline would act on the erase character
  // itself and the keyboard would never read it.
  cfmakeraw(&modes);
  modes.c_cc[VERASE] = 0x17;
  tcsetattr(slave, TCSANOW, &modes);
  FakeClock clock;
  PosixKeyboard keyboard(slave, clock);
  ASSERT_EQ(3, write(master, "\x17\x7F\b", 3));
  std::string keys;
  while (keys.size() < 3) {
    ASSERT_TRUE(WaitReadable(slave));
    for (std::string key; !(key = keyboard.TakeKey()).empty();) keys += key;
  }
  EXPECT_EQ("\b\b\b", keys);
  close(master);
  ASSERT_TRUE(WaitReadable(slave));  // the hang-up
  EXPECT_EQ("", keyboard.TakeKey());
  EXPECT_TRUE(keyboard.Closed());
  EXPECT_EQ(-1, keyboard.WaitHandle());
  close(slave);
}

}  // namespace lintel
