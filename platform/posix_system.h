// SPDX-License-Identifier: MIT
// The rest of the PC on POSIX: a DOS version that passes the door's check, the
// environment, the sysop's command interpreter on the sysop's terminal, the bell.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix_files.h"
#include "platform/system.h"

namespace lintel {

class PosixSystem : public System {
 public:
  /// environment: variable lookup (COMSPEC, SHELL and the door's own). sysopTerminal:
  /// descriptor of the sysop's terminal, -1 for none (headless). beforeShell and
  /// afterShell: hand the terminal to the shell in its normal mode and take it back
  /// (afterShell runs whenever beforeShell did). bell: sounds the local bell; when
  /// empty, BEL goes to the sysop's terminal. Empty hooks do nothing.
  PosixSystem(EnvironmentLookup environment, int sysopTerminal, std::function<void()> beforeShell,
              std::function<void()> afterShell, std::function<void()> bell);

  /// 7.10: every Linux passes the check for DOS 3 or later.
  void GetDosVersion(int& major, int& minor) override;
  std::optional<std::string> GetEnv(std::string_view name) const override;
  /// Starts COMSPEC, else SHELL, else /bin/sh with no arguments on the sysop's terminal
  /// and waits for it. A name without "/" is searched in PATH. Throws 68 without a
  /// terminal, else the mapped error number (53 for a missing program, 70 for one that
  /// may not be run) when the program cannot be started.
  void RunCommandInterpreter() override;
  bool CanRunCommandInterpreter() const override { return sysopTerminal_ >= 0; }
  void Bell() override;
  /// To the system log (/dev/log): ident "driftdoor", facility user, level notice; never
  /// waits. With no log daemon there, to the file LINTEL_TRACE names, else to standard
  /// error when that is neither standard input nor output (never the caller's line).
  void WriteSystemLog(const std::string& line) override;
  /// Where the system log listens (/dev/log unless set).
  void SetSystemLogSocket(std::string path) { logSocketPath_ = std::move(path); }

  /// The sysop's terminal found only after start-up.
  void SetSysopTerminal(int fd) { sysopTerminal_ = fd; }
  /// The program RunCommandInterpreter starts.
  std::string CommandInterpreter() const;

 private:
  EnvironmentLookup environment_;
  int sysopTerminal_;
  std::function<void()> beforeShell_, afterShell_, bell_;
  std::string logSocketPath_ = "/dev/log";
  int logFd_ = -1;
};

}  // namespace lintel
