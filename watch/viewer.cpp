// SPDX-License-Identifier: MIT
// The viewer's loop: one poll() on the door's socket, our terminal and a self-pipe for
// signals. What the bytes mean, and what to draw and send, is the model's (viewer_model.h).
#include "watch/viewer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/raw_terminal.h"

namespace lintel {

namespace {

// Read end, then write end. They are global because a signal handler receives nothing but the
// signal number. While they are -1, poll() skips the entry, as it does for any negative
// descriptor.
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t lastSignal = 0;

// Runs between any two instructions of the loop, so it keeps to write(), which is
// async-signal-safe. errno is put back because the interrupted code may be about to test it, as
// Retry does.
void OnSignal(int signalNumber) {
  int savedErrno = errno;
  lastSignal = signalNumber;
  char byte = static_cast<char>(signalNumber);
  // The pipe does not block: when it is full the byte is lost, but the bytes already in it wake
  // poll() just the same.
  ssize_t ignored = write(signalPipe[1], &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

void InstallSignals() {
  // O_NONBLOCK serves both ends: the handler cannot hang, and the draining read in RunViewer stops
  // once the pipe is empty. Without a pipe no handler is installed, as nothing could wake the
  // loop.
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  // SA_RESTART is not set, so a blocked read or write may return EINTR; WriteAll, SendAll and
  // Retry allow for that.
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH})
    sigaction(signalNumber, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
}

// write() may take part of the bytes, so the rest is offered again. On any error but EINTR the
// remainder is dropped without a report.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(count));
  }
}

// A door that has gone shows as the end of its stream, so a failed send needs no answer here.
void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(count));
  }
}

// A height of 0 stands for unknown; DrawBelow then finds no room for its rows.
int TerminalRows(int fd) {
  winsize size{};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}

// Must run before raw mode starts, to read the user's own settings. A disabled erase character
// falls back to DEL, 0x7F.
uint8_t EraseByte(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0 || modes.c_cc[VERASE] == _POSIX_VDISABLE) return 0x7F;
  return modes.c_cc[VERASE];
}

// A count of 0 is the end of the stream and no reason to retry; errno means something only when
// count is negative.
bool Retry(ssize_t count) { return count < 0 && (errno == EINTR || errno == EAGAIN); }

}  // namespace

std::string CheckTerminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return "driftwatch: standard output is not a terminal";
  if (size.ws_col >= kScreenColumns && size.ws_row >= kScreenRows) return "";
  return "driftwatch: the terminal is " + std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row) +
         "; it must be at least 80 columns by 25 rows";
}

ViewerEnd RunViewer(int socketFd, int inFd, int outFd, const std::string& label, std::string& message) {
  InstallSignals();
  ViewerModel model(label, TerminalRows(outFd));
  model.Begin(EraseByte(inFd));
  RawTerminal raw;
  raw.Start(inFd);
  SetEmergencyScreenFd(outFd);
  for (;;) {
    // Output is flushed before Ended() is tested, so keys typed ahead of the detach key still
    // reach the door in the last turn.
    SendAll(socketFd, model.TakeDoorBytes());
    WriteAll(outFd, model.TakeTerminalBytes());
    if (model.Ended()) break;
    pollfd handles[3] = {{socketFd, POLLIN, 0}, {inFd, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    if (poll(handles, 3, -1) < 0) {
      // After EINTR the signal's byte waits in the pipe and the next poll() reports it. Any other
      // error ends the model, and the loop leaves at the top.
      if (errno != EINTR) model.Failed(std::string("driftwatch: poll: ") + std::strerror(errno));
      continue;
    }
    if (handles[2].revents != 0) {
      char signals[16];
      while (read(signalPipe[0], signals, sizeof signals) > 0) {
      }
      if (lastSignal == SIGWINCH) {
        lastSignal = 0;
        model.Resized(TerminalRows(outFd));
      } else {
        model.Signalled();
      }
    }
    // Any event counts, not just POLLIN: after a hangup or error it is read() that tells the end.
    // The Ended() test lets a signal handled above win over keys of the same turn.
    if (handles[1].revents != 0 && !model.Ended()) {
      char keys[512];
      ssize_t count = read(inFd, keys, sizeof keys);
      if (count > 0)
        model.Typed(std::string_view(keys, static_cast<size_t>(count)));
      else if (!Retry(count))
        model.TerminalGone();
    }
    if (handles[0].revents != 0 && !model.Ended()) {
      char buffer[16384];
      // A read may end in the middle of a message; the model's reader_ keeps the pieces together.
      ssize_t count = read(socketFd, buffer, sizeof buffer);
      if (count > 0)
        model.FromDoor(std::string_view(buffer, static_cast<size_t>(count)));
      else if (!Retry(count))
        model.DoorClosed();
    }
  }
  close(socketFd);
  // This has to precede LastScreenBytes: lines written on the alternate screen would vanish with
  // it.
  WriteAll(outFd, ViewerModel::LeaveBytes());
  SetEmergencyScreenFd(-1);
  raw.Stop();
  // The last screen stays readable on the normal screen once the door has gone.
  WriteAll(outFd, model.LastScreenBytes());
  message = model.Message();
  return model.End();
}

}  // namespace lintel
