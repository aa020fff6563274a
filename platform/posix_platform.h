// SPDX-License-Identifier: MIT
// The real platform of one door run: every POSIX service, owned here and wired together
// (the caller's line, the local screen and its mirrors, the sysop's keyboard and the watch
// viewers' keys, the one waiter, the DOOR32.SYS hand-over), installed through the builder
// the fakes share. Where the sysop's screen and keyboard are: in a local run or with a
// serial device, the terminal the door runs in; with "/FD" (the caller on standard input
// and output, whatever the drop file says) the terminal named by LINTEL_CONSOLE, never the
// caller's own line, or none (headless: the local screen still runs).
#pragma once

#include <memory>

#include "platform/command_line.h"

namespace lintel {

class PosixPlatform {
 public:
  /// Opens the sysop's terminal, chooses the caller's line from the command line and the
  /// environment (LINTEL_TELNET, LINTEL_CHARSET, the COM device variables) and builds the
  /// services; nothing is installed yet. The hang-up and interrupt signals are the
  /// caller's to install first. callerFd: the line the long form names (--handle, or the
  /// connection --connect made), open for reading and writing; -1 for none. Beside it, as
  /// beside "/FD", only LINTEL_CONSOLE is the sysop's terminal.
  explicit PosixPlatform(const CommandLine& command, int callerFd = -1);
  /// Finish, if it has not run.
  ~PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  /// Installs the services as the program's platform, with the sysop's terminal attached
  /// when there is one (a refused LINTEL_CONSOLE is told to the system log).
  void Install();
  /// The local screen drawn on screenFd and the keys read from keysFd, both in raw mode.
  void AttachSysopTerminal(int screenFd, int keysFd);
  /// The sysop's terminal handed to a shell in its normal mode, and taken back.
  void HandTerminalOver();
  void TakeTerminalBack();
  /// Ends the run: the local screen let go, the watch socket closed, the sysop's terminal
  /// left with the last frame on its normal screen, every terminal's modes put back.
  /// Safe twice.
  void Finish();

 private:
  struct Services;
  std::unique_ptr<Services> services_;
  bool finished_ = false;
};

/// The few real services a start-up check reads with (driftdoor --check): the clock, the
/// files, a local screen nobody sees, a system that writes no log, a waiter with nothing to
/// wait on. No line, no keyboard, no terminal changed.
class PosixCheckPlatform {
 public:
  explicit PosixCheckPlatform(const CommandLine& command);
  ~PosixCheckPlatform();
  PosixCheckPlatform(const PosixCheckPlatform&) = delete;
  PosixCheckPlatform& operator=(const PosixCheckPlatform&) = delete;
  /// Installs them as the program's platform.
  void Install();

 private:
  struct Services;
  std::unique_ptr<Services> services_;
};

}  // namespace lintel
