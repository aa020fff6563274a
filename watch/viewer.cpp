// The viewer's loop: one poll() on the door's socket, our terminal and a self-pipe for
// signals. The screen is drawn with the same renderer as the door's own sysop terminal;
// a terminal with more than 25 rows also shows the door's state on row 26.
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
#include <memory>

#include "platform/raw_terminal.h"
#include "terminal/terminal_renderer.h"
#include "terminal/watch_protocol.h"
#include "watch/watch_client.h"

namespace {

constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t lastSignal = 0;

void OnSignal(int signalNumber) {
  int savedErrno = errno;
  lastSignal = signalNumber;
  char byte = static_cast<char>(signalNumber);
  ssize_t ignored = write(signalPipe[1], &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

void InstallSignals() {
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH})
    sigaction(signalNumber, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(count));
  }
}

bool SendMessage(int fd, char type, std::string_view payload) {
  std::string bytes = EncodeWatchMessage(type, payload);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    ssize_t count = send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    rest.remove_prefix(static_cast<size_t>(count));
  }
  return true;
}

int TerminalRows(int fd) {
  winsize size{};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}

std::string StateLine(const WatchState& state, const std::string& label) {
  return " node " + label + "  " + Utf8Of(state.caller) + "  level " + std::to_string(state.level) + "  " +
         std::to_string(state.minutesLeft) + " min left  " + state.stage + "  display " +
         (state.localDisplay ? "on" : "off") + " ";
}

class ViewedDoor {
 public:
  ViewedDoor(int socketFd, int outFd, std::string label)
      : socketFd_(socketFd), outFd_(outFd), label_(std::move(label)) {}

  // A message from the door; false when the door refused us.
  bool Take(char type, const std::string& payload, std::string& message) {
    if (type == kWatchFrame) {
      if (ApplyWatchFrame(payload, screen_)) {
        haveScreen_ = true;
        Draw();
      }
    } else if (type == kWatchState) {
      DecodeWatchState(payload, state_);
      haveState_ = true;
      DrawState();
    } else if (type == kWatchBell) {
      WriteAll(outFd_, "\a");
    } else if (type == kWatchRefused) {
      message = "driftwatch: node " + label_ + " refused us: " + payload;
      return false;
    }
    return true;
  }

  void Redraw() {
    drawn_.reset();
    WriteAll(outFd_, "\x1b[0m\x1b[2J");
    Draw();
    DrawState();
  }

  bool HaveScreen() const { return haveScreen_; }
  const ScreenCells& Screen() const { return screen_; }

 private:
  void Draw() {
    if (!haveScreen_) return;
    bool whole = !drawn_;
    WriteAll(outFd_, RenderFrame(drawn_.get(), screen_));
    if (drawn_)
      *drawn_ = screen_;
    else
      drawn_ = std::make_unique<ScreenCells>(screen_);
    if (whole) DrawState();  // a whole frame clears the terminal, row 26 too
  }

  void DrawState() {
    if (!haveState_) return;
    std::string line = StateLine(state_, label_);
    std::string out = "\x1b]2;driftwatch:" + line + "\a";
    if (TerminalRows(outFd_) > kScreenRows) {
      out += "\x1b[26;1H\x1b[0;30;47m" + line + "\x1b[0m\x1b[K";
      out += "\x1b[" + std::to_string(screen_.cursorRow) + ";" + std::to_string(screen_.cursorColumn) + "H";
    }
    WriteAll(outFd_, out);
  }

  int socketFd_, outFd_;
  std::string label_;
  ScreenCells screen_;
  std::unique_ptr<ScreenCells> drawn_;
  WatchState state_;
  bool haveScreen_ = false, haveState_ = false;
};

uint8_t EraseByte(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0 || modes.c_cc[VERASE] == _POSIX_VDISABLE) return 0x7F;
  return modes.c_cc[VERASE];
}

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
  SendMessage(socketFd, kWatchHello, std::string(1, static_cast<char>(EraseByte(inFd))));
  RawTerminal raw;
  raw.Start(inFd);
  SetEmergencyScreenFd(outFd);
  WriteAll(outFd, kEnterScreen);

  ViewedDoor session(socketFd, outFd, label);
  WatchMessageReader reader;
  ViewerEnd end = ViewerEnd::kSessionEnded;
  bool running = true;
  while (running) {
    pollfd handles[3] = {{socketFd, POLLIN, 0}, {inFd, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    if (poll(handles, 3, -1) < 0) {
      if (errno == EINTR) continue;
      message = std::string("driftwatch: poll: ") + std::strerror(errno);
      end = ViewerEnd::kFailed;
      break;
    }
    if (handles[2].revents != 0) {
      char signals[16];
      while (read(signalPipe[0], signals, sizeof signals) > 0) {
      }
      if (lastSignal == SIGWINCH) {
        lastSignal = 0;
        session.Redraw();
      } else {
        message = "driftwatch: stopped by a signal; the door goes on";
        end = ViewerEnd::kSignalled;
        break;
      }
    }
    if (handles[1].revents != 0) {
      char keys[512];
      ssize_t count = read(inFd, keys, sizeof keys);
      if (count <= 0 && errno != EINTR && errno != EAGAIN) {
        message = "driftwatch: the terminal has gone; the door goes on";
        end = ViewerEnd::kDetached;
        break;
      }
      if (count > 0) {
        std::string_view typed(keys, static_cast<size_t>(count));
        size_t detach = typed.find(kDetachKey);
        if (!typed.substr(0, detach).empty()) SendMessage(socketFd, kWatchKeys, typed.substr(0, detach));
        if (detach != std::string_view::npos) {
          message = "driftwatch: detached from node " + label + "; the door goes on";
          end = ViewerEnd::kDetached;
          break;
        }
      }
    }
    if (handles[0].revents != 0) {
      char buffer[16384];
      ssize_t count = read(socketFd, buffer, sizeof buffer);
      if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (count <= 0) {
        message = "driftwatch: the session on node " + label + " has ended";
        end = ViewerEnd::kSessionEnded;
        break;
      }
      reader.Feed(std::string_view(buffer, static_cast<size_t>(count)));
      char type;
      std::string payload;
      while (running && reader.Next(type, payload)) {
        if (!session.Take(type, payload, message)) {
          end = ViewerEnd::kFailed;
          running = false;
        }
      }
      if (reader.Broken()) {
        message = "driftwatch: node " + label + " sent something that is no watch message";
        end = ViewerEnd::kFailed;
        running = false;
      }
    }
  }
  close(socketFd);
  WriteAll(outFd, kLeaveScreen);
  SetEmergencyScreenFd(-1);
  raw.Stop();
  // The last screen stays readable on the normal screen once the door has gone.
  if (end == ViewerEnd::kSessionEnded && session.HaveScreen())
    WriteAll(outFd, RenderScreenAsLines(session.Screen()));
  return end;
}
