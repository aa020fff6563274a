// The entry point of every door on the kit: the command line taken, the real platform
// assembled, the door's main flow run under the error trap.
// Where the sysop's screen and keyboard are: in a local run or with a serial device,
// the terminal the door runs in; with the caller on standard input and output ("/FD",
// whatever the drop file says), on a descriptor (--handle) or on a connection of its own
// (--connect), the terminal named by LINTEL_CONSOLE, never the caller's own line, or none.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dropfiles/text_rules.h"
#include "framework/command_line.h"
#include "framework/error_trap.h"
#include "framework/startup_check.h"
#include "framework/state.h"
#include "lintel/door.h"
#include "platform/console_terminal.h"
#include "platform/device_channel.h"
#include "platform/dial.h"
#include "platform/driver_channel.h"
#include "platform/fd_guard.h"
#include "platform/hangup_signals.h"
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

namespace {

std::optional<std::string> Environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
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

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string(".");
}

// The sysop's terminal in a local run or with a serial device: the door's own. -1 for none.
int OwnTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1; }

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

// The system as --check uses it: nothing goes to the system log.
class QuietSystem : public PosixSystem {
 public:
  QuietSystem() : PosixSystem(Environment, -1, nullptr, nullptr, nullptr) {}
  void WriteSystemLog(const std::string&) override {}
};

// door --check CONFIGFILE [switches]: what the door would do, or why it would stop.
int RunCheck(int argc, char** argv) {
  std::string commandLine;
  for (int i = 2; i < argc; ++i) commandLine += (i > 2 ? " " : "") + std::string(argv[i]);
  PosixClock clock;
  PosixFiles files(CurrentDirectory(), Environment);
  QuietSystem system;
  LocalScreen screen;
  PollWaiter waiter(clock, nullptr, nullptr);
  Platform platform;
  platform.clock = &clock;
  platform.files = &files;
  platform.screen = &screen;
  platform.system = &system;
  platform.waiter = &waiter;
  platform.commandLine = commandLine;
  InstallPlatform(platform);
  std::string report;
  bool runs = CheckStartup(commandLine, report);
  std::fputs(report.c_str(), stdout);
  return runs ? 0 : 1;
}

// The main flow the error trap runs (a plain function pointer, as the trap takes).
void (*doorMainFlow)() = nullptr;

constexpr int kDialMilliseconds = 30000;

}  // namespace

int lintel::RunDoor(int argc, char** argv, const DoorProgram& program) {
  if (argc >= 2 && std::string_view(argv[1]) == "--check") return RunCheck(argc, argv);
  const char* name = program.name.c_str();
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  std::string commandLine;
  for (size_t i = 0; i < arguments.size(); ++i) commandLine += (i > 0 ? " " : "") + arguments[i];
  // A first argument beginning with "-" is the long form; anything else the BBS's. Help,
  // the version and a usage error are answered before anything is opened: no file,
  // socket or log is touched.
  DoorOptions options;
  if (!arguments.empty() && arguments[0].starts_with("-")) {
    std::string error = ParseDoorOptions(arguments, options);
    if (!error.empty()) {
      std::fprintf(stderr, "%s: %s\n%s", name, error.c_str(), DoorUsage(program.name).c_str());
      return 2;
    }
    if (options.help) {
      std::fputs(DoorUsage(program.name).c_str(), stdout);
      return 0;
    }
    if (options.version) {
      std::printf("%s %s\n", name, program.version.c_str());
      return 0;
    }
  }
  std::string upper = ToUpperAscii(options.longForm ? options.switches : commandLine);
  bool local = options.longForm ? options.local : upper.find("LOCAL") != std::string::npos;
  // The caller's line named by the sysop: a descriptor handed over, or a connection dialled.
  int callerFd = options.handle;
  if (callerFd >= 0 && !IsOpenStreamSocket(callerFd) && !IsOpenTerminal(callerFd)) {
    std::fprintf(stderr, "%s: --handle %d is not an open socket or terminal\n", name, callerFd);
    return 2;
  }
  FdGuard dialled;
  if (!options.connectHost.empty()) {
    std::string error;
    dialled.reset(DialTcp(options.connectHost, options.connectPort, kDialMilliseconds, error));
    if (dialled.get() < 0) {
      std::fprintf(stderr, "%s: --connect %s:%s: %s\n", name, options.connectHost.c_str(),
                   options.connectPort.c_str(), error.c_str());
      return 1;
    }
    callerFd = dialled.get();
  }
  bool callerOnStandardStreams = !local && callerFd < 0 && upper.find("/FD") != std::string::npos;
  // Beside a caller anywhere but on a serial device, only LINTEL_CONSOLE is the sysop's.
  bool consoleNamedOnly = callerOnStandardStreams || callerFd >= 0;

  InstallHangupSignals();
  InstallInterruptSignals();

  // Beside a caller on the standard streams only LINTEL_CONSOLE is the sysop's, and never
  // the caller's own line, whatever the drop file will say.
  ConsoleTerminal console;
  if (consoleNamedOnly)
    console = OpenConsoleTerminal(Environment("LINTEL_CONSOLE"), {callerFd >= 0 ? callerFd : STDIN_FILENO,
                                                                  callerFd >= 0 ? callerFd : STDOUT_FILENO});
  bool consoleOpened = console.fd >= 0;
  int sysopTerminal = consoleNamedOnly ? console.fd : OwnTerminal();
  int keyboardFd = -1;

  PosixClock clock;
  PosixFiles files(CurrentDirectory(), Environment);
  // The caller's character set: code page 437 unless LINTEL_CHARSET asks for UTF-8.
  bool utf8 = options.utf8 || CharsetIsUtf8(Environment("LINTEL_CHARSET"));
  std::optional<std::string> telnetAsked = Environment("LINTEL_TELNET");
  bool telnet = options.telnet || (telnetAsked && !telnetAsked->empty() && *telnetAsked != "0");
  std::unique_ptr<SerialLine> line;
  if (callerOnStandardStreams || callerFd >= 0) {
    int in = callerFd >= 0 ? callerFd : STDIN_FILENO, out = callerFd >= 0 ? callerFd : STDOUT_FILENO;
    auto driver = std::make_unique<DriverChannel>(in, out, telnet);
    driver->SetUtf8(utf8);
    line = std::move(driver);
  } else {
    auto device = std::make_unique<DeviceChannel>(Environment);
    device->SetUtf8(utf8);
    line = std::move(device);
  }

  LocalScreen screen;
  RawTerminal raw;
  std::unique_ptr<TerminalMirror> mirror;
  SysopKeyboard keyboard;
  // The watch point sees every change and its viewers' keys are sysop keys, beside the
  // sysop's own terminal when there is one.
  WatchSocket watch(clock, Environment);
  MirrorSet mirrors;
  mirrors.Add(&watch);
  MergedKeyboard keys(keyboard, watch);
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
  PosixSystem system(Environment, sysopTerminal, handTerminalOver, takeTerminalBack, [&] {
    if (mirror) mirror->Bell();
  });
  PollWaiter pollWaiter(clock, line.get(), &keys);
  pollWaiter.AddSource(&watch);
  ConsoleCatchup catchup(mirror);
  pollWaiter.AddSource(&catchup);
  // A DOOR32.SYS line replaces the one chosen here once the drop file is read.
  PosixLineHandover handover(callerOnStandardStreams ? line.get() : nullptr, pollWaiter, utf8);

  Platform platform;
  platform.clock = &clock;
  platform.files = &files;
  platform.line = line.get();
  platform.screen = &screen;
  platform.keyboard = &keys;
  platform.system = &system;
  platform.waiter = &pollWaiter;
  platform.watch = &watch;
  // A line the sysop named stays the caller's, whatever a DOOR32.SYS says.
  platform.handover = callerFd >= 0 ? nullptr : &handover;
  platform.commandLine = commandLine;
  platform.callerOnStandardStreams = callerOnStandardStreams;
  InstallPlatform(platform);

  // The local screen drawn on screenFd, the keys read from keysFd, both in raw mode.
  auto attachSysopTerminal = [&](int screenFd, int keysFd) {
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
  };
  screen.Attach(&mirrors);
  if (sysopTerminal >= 0)
    attachSysopTerminal(sysopTerminal, sysopTerminal == STDOUT_FILENO ? STDIN_FILENO : sysopTerminal);
  if (!console.refusal.empty()) TraceForSysop(console.refusal);
  Session.Options = options;
  doorMainFlow = program.mainFlow;
  int code = RunWithErrorTrap([] { doorMainFlow(); });
  screen.Attach(nullptr);
  watch.Stop();
  if (mirror) mirror->Finish();
  raw.Stop();
  RestoreTerminal();
  if (consoleOpened) close(sysopTerminal);
  return code;
}
