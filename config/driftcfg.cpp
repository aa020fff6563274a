// SPDX-License-Identifier: MIT
// driftcfg on the process: standard input and output, the ANSI screen when the output
// is a terminal, and the terminal's attributes restored when a signal ends the run.
#include "config/driftcfg.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "config/config_main.h"

namespace lintel {

namespace {

constexpr char kUsage[] =
    "usage: driftcfg\n"
    "       driftcfg -h | --help | --version\n"
    "Asks for a node configuration file name, the node's drop-file path, the BBS name\n"
    "and the sysop's first and last name, and writes the file driftdoor reads.\n"
    "Answers come from standard input: a terminal, or a script of one answer a line.\n"
    "See man driftcfg.\n";

// Only async-signal-safe calls: reset the colours, then die of the same signal.
void RestoreTerminalAndDie(int signalNumber) {
  static const char kReset[] = "\x1b[0m\r\n";
  ssize_t written = ::write(STDOUT_FILENO, kReset, sizeof kReset - 1);
  (void)written;
  ::raise(signalNumber);  // SA_RESETHAND made the default action current again
}

void RestoreTerminalOnSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RestoreTerminalAndDie;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signalNumber, &action, nullptr);
}

bool OutputIsScreen() {
  const char* term = std::getenv("TERM");
  return ::isatty(STDOUT_FILENO) == 1 && !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

}  // namespace

int RunDriftcfg(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "driftcfg " DRIFT_VERSION "\n";
    return kExitDone;
  }
  if (argc > 1) {
    bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    (help ? std::cout : std::cerr) << kUsage;
    return help ? kExitDone : kExitUsage;
  }
  ConfigOptions options;
  options.screenControl = OutputIsScreen();
  // A terminal on standard input echoes what the sysop types; a script's answers, or a
  // transcript going to a file, are shown by us.
  options.echoAnswers = !options.screenControl || ::isatty(STDIN_FILENO) != 1;
  if (options.screenControl) RestoreTerminalOnSignals();
  return ConfigMain(std::cin, std::cout, std::cerr, options);
}

}  // namespace lintel
