// SPDX-License-Identifier: MIT
// The entry point of every door on the kit: the command line taken once, the real
// platform assembled (PosixPlatform says where the caller and the sysop are), the door's
// main flow run under the error trap. The signals are installed first, so a hang-up while
// the platform is assembled still ends the run in order.
#include <cstdio>
#include <string>

#include "framework/error_trap.h"
#include "framework/startup_check.h"
#include "lintel/door.h"
#include "platform/command_line.h"
#include "platform/dial.h"
#include "platform/fd_guard.h"
#include "platform/hangup_signals.h"
#include "platform/line_handover.h"
#include "platform/posix_platform.h"

namespace lintel {
namespace {

constexpr int kDialMilliseconds = 30000;

// The main flow the error trap runs (a plain function pointer, as the trap takes).
void (*doorMainFlow)() = nullptr;

// door --check CONFIGFILE [switches]: what the door would do, or why it would stop.
int RunCheck(const CommandLine& command) {
  PosixCheckPlatform platform(command);
  platform.Install();
  std::string report;
  bool runs = CheckStartup(command, report);
  std::fputs(report.c_str(), stdout);
  return runs ? 0 : 1;
}

}  // namespace

int RunDoor(int argc, char** argv, const DoorProgram& program) {
  const CommandLine command = ParseCommandLine(argc, argv);
  const char* name = program.name.c_str();
  // Answered before anything is opened: no file, socket or log is touched.
  switch (command.request) {
    case CommandLine::Request::kCheck:
      return RunCheck(command);
    case CommandLine::Request::kVersion:
      std::printf("%s %s\n", name, program.version.c_str());
      return 0;
    case CommandLine::Request::kHelp:
      std::fputs(DoorUsage(program.name).c_str(), stdout);
      return 0;
    case CommandLine::Request::kUsageError:
      std::fprintf(stderr, "%s: %s\n%s", name, command.usageError.c_str(), DoorUsage(program.name).c_str());
      return 2;
    case CommandLine::Request::kRun:
      break;
  }
  // The caller's line the sysop named: a descriptor handed over, or a connection dialled.
  int callerFd = command.options.handle;
  if (callerFd >= 0 && !IsOpenStreamSocket(callerFd) && !IsOpenTerminal(callerFd)) {
    std::fprintf(stderr, "%s: --handle %d is not an open socket or terminal\n", name, callerFd);
    return 2;
  }
  FdGuard dialled;
  if (!command.options.connectHost.empty()) {
    std::string error;
    dialled.reset(
        DialTcp(command.options.connectHost, command.options.connectPort, kDialMilliseconds, error));
    if (dialled.get() < 0) {
      std::fprintf(stderr, "%s: --connect %s:%s: %s\n", name, command.options.connectHost.c_str(),
                   command.options.connectPort.c_str(), error.c_str());
      return 1;
    }
    callerFd = dialled.get();
  }

  InstallHangupSignals();
  InstallInterruptSignals();
  PosixPlatform platform(command, callerFd);
  platform.Install();
  doorMainFlow = program.mainFlow;
  int code = RunWithErrorTrap([] { doorMainFlow(); });
  platform.Finish();
  return code;
}

}  // namespace lintel
