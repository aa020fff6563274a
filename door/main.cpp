// driftdoor: assembles the real platform and runs the thought door.
// Where the sysop's screen and keyboard are: in a local run or with a serial device,
// the terminal the door runs in; with "/FD" (the caller on standard input and output)
// the terminal named by LINTEL_CONSOLE, or none.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "door/thought_main.h"
#include "framework/error_trap.h"
#include "platform/device_channel.h"
#include "platform/driver_channel.h"
#include "platform/hangup_signals.h"
#include "platform/line_handover.h"
#include "platform/local_screen.h"
#include "platform/platform.h"
#include "platform/poll_waiter.h"
#include "platform/posix_clock.h"
#include "platform/posix_files.h"
#include "platform/posix_keyboard.h"
#include "platform/posix_system.h"
#include "platform/raw_terminal.h"
#include "platform/terminal_mirror.h"

namespace {

std::optional<std::string> Environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// No sysop at the node: no keys ever.
class NoKeyboard : public Keyboard {
 public:
  std::string TakeKey() override { return ""; }
  bool KeyWaiting() override { return false; }
};

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string(".");
}

// The sysop's terminal: the door's own in a local run, LINTEL_CONSOLE's beside a caller
// on the standard streams. -1 for none.
int OpenSysopTerminal(bool callerOnStandardStreams, bool& opened) {
  opened = false;
  if (!callerOnStandardStreams) return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1;
  std::optional<std::string> console = Environment("LINTEL_CONSOLE");
  if (!console || console->empty()) return -1;
  int fd = open(console->c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || !isatty(fd)) {
    if (fd >= 0) close(fd);
    return -1;
  }
  opened = true;
  return fd;
}

// The wait of the input loop, letting a slow sysop terminal catch up first.
class ConsoleWaiter : public Waiter {
 public:
  ConsoleWaiter(Waiter& inner, TerminalMirror* mirror) : inner_(inner), mirror_(mirror) {}
  void Wait(unsigned sources, int64_t deadlineMs) override {
    if (mirror_ != nullptr) mirror_->Catchup();
    inner_.Wait(sources, deadlineMs);
  }

 private:
  Waiter& inner_;
  TerminalMirror* mirror_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  std::string upper = Upper(commandLine);
  bool local = upper.find("LOCAL") != std::string::npos;
  bool callerOnStandardStreams = !local && upper.find("/FD") != std::string::npos;

  InstallHangupSignals();

  bool consoleOpened = false;
  int sysopTerminal = OpenSysopTerminal(callerOnStandardStreams, consoleOpened);
  int keyboardFd = sysopTerminal == STDOUT_FILENO ? STDIN_FILENO : sysopTerminal;

  PosixClock clock;
  PosixFiles files(CurrentDirectory(), Environment);
  std::unique_ptr<SerialLine> line;
  if (callerOnStandardStreams) {
    std::optional<std::string> telnet = Environment("LINTEL_TELNET");
    line = std::make_unique<DriverChannel>(STDIN_FILENO, STDOUT_FILENO,
                                           telnet && !telnet->empty() && *telnet != "0");
  } else {
    line = std::make_unique<DeviceChannel>(Environment);
  }

  LocalScreen screen;
  RawTerminal raw;
  std::unique_ptr<TerminalMirror> mirror;
  std::unique_ptr<Keyboard> keyboard;
  if (sysopTerminal >= 0) {
    mirror = std::make_unique<TerminalMirror>(sysopTerminal);
    keyboard = std::make_unique<PosixKeyboard>(keyboardFd, clock);
  } else {
    keyboard = std::make_unique<NoKeyboard>();
  }
  auto handTerminalOver = [&] {
    if (mirror) mirror->End();
    raw.Stop();
  };
  auto takeTerminalBack = [&] {
    if (sysopTerminal >= 0) raw.Start(keyboardFd);
    if (mirror) {
      mirror->Repaint();
      mirror->Begin();
    }
  };
  PosixSystem system(Environment, sysopTerminal, handTerminalOver, takeTerminalBack,
                     [&] { if (mirror) mirror->Bell(); });
  PollWaiter pollWaiter(clock, line.get(), keyboard.get());
  ConsoleWaiter waiter(pollWaiter, mirror.get());
  // A DOOR32.SYS line replaces the one chosen here once the drop file is read.
  PosixLineHandover handover(callerOnStandardStreams ? line.get() : nullptr, pollWaiter);

  Platform platform;
  platform.clock = &clock;
  platform.files = &files;
  platform.line = line.get();
  platform.screen = &screen;
  platform.keyboard = keyboard.get();
  platform.system = &system;
  platform.waiter = &waiter;
  platform.handover = &handover;
  platform.commandLine = commandLine;
  platform.callerOnStandardStreams = callerOnStandardStreams;
  InstallPlatform(platform);

  if (sysopTerminal >= 0) {
    raw.Start(keyboardFd);
    mirror->Begin();
    screen.Attach(mirror.get());
  }
  int code = RunWithErrorTrap([] { ThoughtMain(); });
  screen.Attach(nullptr);
  if (mirror) mirror->End();
  raw.Stop();
  RestoreTerminal();
  if (consoleOpened) close(sysopTerminal);
  return code;
}
