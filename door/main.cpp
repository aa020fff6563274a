// driftdoor: assembles the real platform and runs the thought door.
// Where the sysop's screen and keyboard are: in a local run or with a serial device,
// the terminal the door runs in; with "/FD" (the caller on standard input and output,
// whatever the drop file says) the terminal named by LINTEL_CONSOLE, never the caller's
// own line, or none.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "door/thought_main.h"
#include "framework/error_trap.h"
#include "framework/startup_check.h"
#include "platform/command_line.h"
#include "platform/console_terminal.h"
#include "platform/device_channel.h"
#include "platform/driver_channel.h"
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

// driftdoor --check CONFIGFILE [switches]: what the door would do, or why it would stop.
int RunCheck(const CommandLine& command) {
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
  platform.commandLine = command;
  InstallPlatform(platform);
  std::string report;
  bool runs = CheckStartup(command, report);
  std::fputs(report.c_str(), stdout);
  return runs ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine command = ParseCommandLine(argc, argv);
  if (command.request == CommandLine::Request::kCheck) return RunCheck(command);
  // Answered before anything is opened: no file, socket or log is touched.
  if (command.request == CommandLine::Request::kVersion) {
    std::printf("driftdoor %s\n", DRIFT_VERSION);
    return 0;
  }
  if (command.request == CommandLine::Request::kHelp) {
    std::printf(
        "usage: driftdoor CONFIGFILE [LOCAL] [/FD] [/n or *n] [%%IRQ%%]\n"
        "       driftdoor LOCAL\n"
        "       driftdoor --check CONFIGFILE [/FD]\n"
        "       driftdoor -h | --help | --version\n"
        "Runs one caller's session from CONFIGFILE (written by driftcfg), which names the\n"
        "BBS's drop file: with /FD the caller is on standard input and output, else on the\n"
        "drop file's COM port. LOCAL: the sysop is the caller. --check: what the door would\n"
        "do with CONFIGFILE, or why it would stop; no session, no file written. See man driftdoor.\n");
    return 0;
  }
  bool callerOnStandardStreams = command.CallerOnStandardStreams();

  InstallHangupSignals();
  InstallInterruptSignals();

  // Beside a caller on the standard streams only LINTEL_CONSOLE is the sysop's, and never
  // the caller's own line, whatever the drop file will say.
  ConsoleTerminal console;
  if (callerOnStandardStreams)
    console = OpenConsoleTerminal(Environment("LINTEL_CONSOLE"), {STDIN_FILENO, STDOUT_FILENO});
  bool consoleOpened = console.fd >= 0;
  int sysopTerminal = callerOnStandardStreams ? console.fd : OwnTerminal();
  int keyboardFd = -1;

  PosixClock clock;
  PosixFiles files(CurrentDirectory(), Environment);
  // The caller's character set: code page 437 unless LINTEL_CHARSET asks for UTF-8.
  bool utf8 = CharsetIsUtf8(Environment("LINTEL_CHARSET"));
  std::unique_ptr<SerialLine> line;
  if (callerOnStandardStreams) {
    std::optional<std::string> telnet = Environment("LINTEL_TELNET");
    auto driver = std::make_unique<DriverChannel>(STDIN_FILENO, STDOUT_FILENO,
                                                  telnet && !telnet->empty() && *telnet != "0");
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
  platform.handover = &handover;
  platform.commandLine = command;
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
  int code = RunWithErrorTrap([] { ThoughtMain(); });
  screen.Attach(nullptr);
  watch.Stop();
  if (mirror) mirror->Finish();
  raw.Stop();
  RestoreTerminal();
  if (consoleOpened) close(sysopTerminal);
  return code;
}
