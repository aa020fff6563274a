// driftdoor: the thought door on the real platform. The platform is chosen by the command
// line (PosixPlatform says where the caller and the sysop are); the signals are installed
// first, so a hang-up while it is assembled still ends the run in order.
#include <cstdio>
#include <string>

#include "door/thought_main.h"
#include "framework/error_trap.h"
#include "framework/startup_check.h"
#include "platform/command_line.h"
#include "platform/hangup_signals.h"
#include "platform/posix_platform.h"

using namespace lintel;

namespace {

// driftdoor --check CONFIGFILE [switches]: what the door would do, or why it would stop.
int RunCheck(const CommandLine& command) {
  PosixCheckPlatform platform(command);
  platform.Install();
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

  InstallHangupSignals();
  InstallInterruptSignals();
  PosixPlatform platform(command);
  platform.Install();
  int code = RunWithErrorTrap([] { ThoughtMain(); });
  platform.Finish();
  return code;
}
