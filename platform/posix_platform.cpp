// SPDX-License-Identifier: MIT
#include "platform/posix_platform.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console_terminal.h"
#include "platform/device_channel.h"
#include "platform/dos_path.h"
#include "platform/driver_channel.h"
#include "platform/line_handover.h"
#include "platform/merged_keyboard.h"
#include "platform/mirror_set.h"
#include "platform/platform.h"
#include "platform/poll_waiter.h"
#include "platform/posix_clock.h"
#include "platform/posix_files.h"
#include "platform/posix_keyboard.h"
#include "platform/posix_system.h"
#include "platform/raw_terminal.h"
#include "platform/sysop_trace.h"
#include "platform/terminal_mirror.h"
#include "platform/watch_socket.h"
#include "terminal/caller_charset.h"
#include "terminal/local_screen.h"

namespace lintel {

namespace {

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string(".");
}

// The sysop's terminal in a local run or with a serial device: the door's own. -1 for none.
int OwnTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1; }

// Beside a caller on the standard streams or on a line the command line names, only
// LINTEL_CONSOLE is the sysop's, and never the caller's own line, whatever the drop file
// will say.
ConsoleTerminal OpenSysopConsole(bool consoleNamedOnly, int callerFd) {
  if (!consoleNamedOnly) return {};
  return OpenConsoleTerminal(ProcessEnvironment("LINTEL_CONSOLE"), {STDIN_FILENO, STDOUT_FILENO, callerFd});
}

// Telnet decoding: --telnet or LINTEL_TELNET set (not empty, not "0").
bool TelnetAsked(const CommandLine& command) {
  std::optional<std::string> telnet = ProcessEnvironment("LINTEL_TELNET");
  return command.options.telnet || (telnet && !telnet->empty() && *telnet != "0");
}

// The caller's line: the driver channel on the descriptor the command line names, or on
// the standard streams under "/FD", else the COM port's device; code page 437 unless
// --charset or LINTEL_CHARSET asks for UTF-8.
std::unique_ptr<SerialLine> CallerLine(const CommandLine& command, int callerFd, bool utf8) {
  if (callerFd >= 0 || command.CallerOnStandardStreams()) {
    int in = callerFd >= 0 ? callerFd : STDIN_FILENO, out = callerFd >= 0 ? callerFd : STDOUT_FILENO;
    auto driver = std::make_unique<DriverChannel>(in, out, TelnetAsked(command));
    driver->SetUtf8(utf8);
    return driver;
  }
  auto device = std::make_unique<DeviceChannel>(ProcessEnvironment);
  device->SetUtf8(utf8);
  return device;
}

// The sysop's keyboard once a terminal is attached; with no sysop at the node, no keys ever.
class SysopKeyboard : public Keyboard {
 public:
  void Attach(std::unique_ptr<Keyboard> keyboard) { inner_ = std::move(keyboard); }
  std::string TakeKey() override { return inner_ ? inner_->TakeKey() : ""; }
  bool KeyWaiting() override { return inner_ && inner_->KeyWaiting(); }
  int WaitHandle() const override { return inner_ ? inner_->WaitHandle() : -1; }
  int PendingMilliseconds() const override { return inner_ ? inner_->PendingMilliseconds() : -1; }
  bool KeyBuffered() override { return inner_ && inner_->KeyBuffered(); }
  void NoteReadiness(bool ready) override {
    if (inner_) inner_->NoteReadiness(ready);
  }

 private:
  std::unique_ptr<Keyboard> inner_;
};

// A slow sysop terminal catches up on the frames it could not take as soon as it has room.
class ConsoleCatchup : public WaitSource {
 public:
  explicit ConsoleCatchup(const std::unique_ptr<TerminalMirror>& mirror) : mirror_(mirror) {}
  void AddWaitHandles(std::vector<WaitHandle>& handles) const override {
    if (mirror_ && mirror_->PendingOutputHandle() >= 0)
      handles.push_back({mirror_->PendingOutputHandle(), false, true});
  }
  void Serve() override {
    if (mirror_) mirror_->Catchup();
  }

 private:
  const std::unique_ptr<TerminalMirror>& mirror_;
};

// The system as a check uses it: nothing goes to the system log.
class QuietSystem : public PosixSystem {
 public:
  QuietSystem() : PosixSystem(ProcessEnvironment, -1, nullptr, nullptr, nullptr) {}
  void WriteSystemLog(const std::string&) override {}
};

}  // namespace

// Declared in the order they are needed, so they are taken down in the reverse one.
struct PosixPlatform::Services {
  Services(const CommandLine& command, int lineFd);
  void AttachSysopTerminal(int screenFd, int keysFd);
  void HandTerminalOver();
  void TakeTerminalBack();

  const CommandLine command;
  const int callerFd;
  const bool callerOnStandardStreams = command.CallerOnStandardStreams();
  const bool consoleNamedOnly = callerOnStandardStreams || callerFd >= 0;
  const ConsoleTerminal console = OpenSysopConsole(consoleNamedOnly, callerFd);
  int sysopTerminal = consoleNamedOnly ? console.fd : OwnTerminal();
  int keyboardFd = -1;
  PosixClock clock;
  PosixFiles files{CurrentDirectory(), ProcessEnvironment};
  const bool utf8 = command.options.utf8 || CharsetIsUtf8(ProcessEnvironment("LINTEL_CHARSET"));
  std::unique_ptr<SerialLine> line = CallerLine(command, callerFd, utf8);
  LocalScreen screen;
  RawTerminal raw;
  std::unique_ptr<TerminalMirror> mirror;
  SysopKeyboard keyboard;
  // The watch point sees every change and its viewers' keys are sysop keys, beside the
  // sysop's own terminal when there is one.
  WatchSocket watch{clock, ProcessEnvironment};
  MirrorSet mirrors;
  MergedKeyboard keys{keyboard, watch};
  PosixSystem system{ProcessEnvironment, sysopTerminal, [this] { HandTerminalOver(); },
                     [this] { TakeTerminalBack(); },
                     [this] {
                       if (mirror) mirror->Bell();
                     }};
  PollWaiter pollWaiter{clock, line.get(), &keys};
  ConsoleCatchup catchup{mirror};
  // A DOOR32.SYS line replaces the one chosen here once the drop file is read.
  PosixLineHandover handover{callerOnStandardStreams ? line.get() : nullptr, pollWaiter, utf8};
};

PosixPlatform::Services::Services(const CommandLine& commandLine, int lineFd)
    : command(commandLine), callerFd(lineFd) {
  mirrors.Add(&watch);
  pollWaiter.AddSource(&watch);
  pollWaiter.AddSource(&catchup);
}

void PosixPlatform::Services::AttachSysopTerminal(int screenFd, int keysFd) {
  sysopTerminal = screenFd;
  keyboardFd = keysFd;
  system.SetSysopTerminal(screenFd);
  mirrors.Remove(mirror.get());
  mirror = std::make_unique<TerminalMirror>(screenFd);
  keyboard.Attach(std::make_unique<PosixKeyboard>(keysFd, clock));
  raw.Start(keysFd);
  mirror->Begin();
  mirrors.Add(mirror.get());
  screen.Attach(&mirrors);  // the new mirror is shown the screen at once
}

void PosixPlatform::Services::HandTerminalOver() {
  if (mirror) mirror->End();
  raw.Stop();
}

void PosixPlatform::Services::TakeTerminalBack() {
  if (sysopTerminal >= 0) raw.Start(keyboardFd);
  if (mirror) {
    mirror->Repaint();
    mirror->Begin();
  }
}

PosixPlatform::PosixPlatform(const CommandLine& command, int callerFd)
    : services_(std::make_unique<Services>(command, callerFd)) {}

PosixPlatform::~PosixPlatform() { Finish(); }

void PosixPlatform::Install() {
  Services& s = *services_;
  InstallPlatform(BuildPlatform({.clock = s.clock,
                                 .files = s.files,
                                 .screen = s.screen,
                                 .system = s.system,
                                 .waiter = s.pollWaiter,
                                 .line = s.line.get(),
                                 .keyboard = &s.keys,
                                 .watch = &s.watch,
                                 // A line the sysop named stays the caller's, whatever a DOOR32.SYS says.
                                 .handover = s.callerFd >= 0 ? nullptr : &s.handover,
                                 .commandLine = s.command,
                                 .callerOnStandardStreams = s.callerOnStandardStreams}));
  s.screen.Attach(&s.mirrors);
  if (s.sysopTerminal >= 0)
    AttachSysopTerminal(s.sysopTerminal, s.sysopTerminal == STDOUT_FILENO ? STDIN_FILENO : s.sysopTerminal);
  if (!s.console.refusal.empty()) TraceForSysop(s.console.refusal);
}

void PosixPlatform::AttachSysopTerminal(int screenFd, int keysFd) {
  services_->AttachSysopTerminal(screenFd, keysFd);
}

void PosixPlatform::HandTerminalOver() { services_->HandTerminalOver(); }

void PosixPlatform::TakeTerminalBack() { services_->TakeTerminalBack(); }

void PosixPlatform::Finish() {
  if (finished_) return;
  finished_ = true;
  Services& s = *services_;
  s.screen.Attach(nullptr);
  s.watch.Stop();
  if (s.mirror) s.mirror->Finish();
  s.raw.Stop();
  RestoreTerminal();
  if (s.console.fd >= 0) close(s.sysopTerminal);
}

struct PosixCheckPlatform::Services {
  explicit Services(const CommandLine& commandLine) : command(commandLine) {}
  const CommandLine command;
  PosixClock clock;
  PosixFiles files{CurrentDirectory(), ProcessEnvironment};
  QuietSystem system;
  LocalScreen screen;
  PollWaiter waiter{clock, nullptr, nullptr};
};

PosixCheckPlatform::PosixCheckPlatform(const CommandLine& command)
    : services_(std::make_unique<Services>(command)) {}

PosixCheckPlatform::~PosixCheckPlatform() = default;

void PosixCheckPlatform::Install() {
  Services& s = *services_;
  InstallPlatform(BuildPlatform({.clock = s.clock,
                                 .files = s.files,
                                 .screen = s.screen,
                                 .system = s.system,
                                 .waiter = s.waiter,
                                 .commandLine = s.command}));
}

}  // namespace lintel
