// SPDX-License-Identifier: MIT
#include "platform/raw_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace lintel {

namespace {

struct Pty {
  int master = -1, slave = -1;
  Pty() {
    EXPECT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  termios Modes() const {
    termios modes{};
    tcgetattr(slave, &modes);
    return modes;
  }
  // Everything the program wrote to the terminal so far.
  std::string Read() const {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    return text;
  }
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag &&
         std::string(reinterpret_cast<const char*>(a.c_cc), NCCS) ==
             std::string(reinterpret_cast<const char*>(b.c_cc), NCCS);
}

// Runs body in a child that takes the pty's slave raw; returns its wait status.
template <typename Body>
int InChild(Pty& pty, Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    static RawTerminal raw;  // never stopped: the emergency restore must do it
    if (!raw.Start(pty.slave)) _exit(90);
    SetEmergencyScreenFd(pty.slave);
    body();
    _exit(91);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

}  // namespace

TEST(RawTerminal, StartMakesInputRawStopRestores) {
  Pty pty;
  termios before = pty.Modes();
  ASSERT_TRUE(before.c_lflag & ICANON);
  RawTerminal raw;
  ASSERT_TRUE(raw.Start(pty.slave));
  EXPECT_TRUE(raw.Start(pty.slave));  // already started: nothing saved over the originals
  termios during = pty.Modes();
  EXPECT_EQ(0u, during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_EQ(0u, during.c_iflag & (ICRNL | IXON));
  EXPECT_EQ(CS8, static_cast<int>(during.c_cflag & CSIZE));
  EXPECT_EQ(1, during.c_cc[VMIN]);
  EXPECT_EQ(before.c_oflag, during.c_oflag);
  raw.Stop();
  EXPECT_TRUE(SameModes(before, pty.Modes()));
  raw.Stop();
  EXPECT_TRUE(SameModes(before, pty.Modes()));
  EXPECT_FALSE(raw.Active());
}

TEST(RawTerminal, NoTerminalChangesNothing) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  RawTerminal raw;
  EXPECT_FALSE(raw.Start(fds[0]));
  EXPECT_FALSE(raw.Active());
  raw.Stop();
  close(fds[0]);
  close(fds[1]);
}

TEST(RawTerminal, FatalSignalRestoresAndStillKills) {
  for (int signalNumber : {SIGABRT, SIGQUIT, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    Pty pty;
    termios before = pty.Modes();
    int status = InChild(pty, [signalNumber] { raise(signalNumber); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(signalNumber, WTERMSIG(status));
    EXPECT_TRUE(SameModes(before, pty.Modes()));
    EXPECT_NE(std::string::npos, pty.Read().find("\x1b[?1049l"));
  }
}

TEST(RawTerminal, ExitWithoutStopRestores) {
  Pty pty;
  termios before = pty.Modes();
  int status = InChild(pty, [] { std::exit(3); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(3, WEXITSTATUS(status));
  EXPECT_TRUE(SameModes(before, pty.Modes()));
  EXPECT_NE(std::string::npos, pty.Read().find("\x1b[?1049l"));
}

// The caller's line gets its own flag set: output untranslated too, the format kept.
TEST(RawTerminal, LineModesLeaveOutputUntranslated) {
  Pty pty;
  termios before = pty.Modes();
  ASSERT_NE(0u, before.c_oflag & OPOST);
  RawTerminal raw;
  ASSERT_TRUE(raw.Start(pty.slave, kLineRaw));
  termios during = pty.Modes();
  EXPECT_EQ(0u, during.c_oflag & OPOST);
  EXPECT_EQ(0u, during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_EQ(0u, during.c_iflag & (ICRNL | IXON | IXANY));
  EXPECT_EQ(before.c_cflag & (CSIZE | PARENB), during.c_cflag & (CSIZE | PARENB));
  raw.Stop();
  EXPECT_TRUE(SameModes(before, pty.Modes()));
}

// One terminal changed twice (the caller's line and the sysop's keyboard on one pty):
// a fatal signal puts back what it was before both, not what the second one saved.
TEST(RawTerminal, FatalSignalRestoresATerminalChangedTwiceToItsFirstModes) {
  Pty pty;
  termios before = pty.Modes();
  int status = InChild(pty, [&pty] {
    static RawTerminal line;
    if (!line.Start(pty.slave, kLineRaw)) _exit(92);
    abort();
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(SIGABRT, WTERMSIG(status));
  EXPECT_TRUE(SameModes(before, pty.Modes()));
}

// The handlers are there only while a terminal is changed: afterwards a signal has the
// action it had, and one ignored by whoever started the program is never taken over.
TEST(RawTerminal, SignalsGetTheirOwnActionBackOnceNothingIsRaw) {
  Pty pty;
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGUSR1, SIG_IGN);
    {
      RawTerminal raw;
      if (!raw.Start(pty.slave)) _exit(90);
      struct sigaction during {};
      sigaction(SIGUSR2, nullptr, &during);
      if (during.sa_handler == SIG_DFL) _exit(91);  // no restore while raw
      sigaction(SIGUSR1, nullptr, &during);
      if (during.sa_handler != SIG_IGN) _exit(92);
    }
    struct sigaction after {};
    sigaction(SIGUSR2, nullptr, &after);
    if (after.sa_handler != SIG_DFL) _exit(93);
    raise(SIGUSR2);
    _exit(94);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(SIGUSR2, WTERMSIG(status));
}

}  // namespace lintel
