// SPDX-License-Identifier: MIT
// The rest of the PC the door expects: DOS version, environment, command interpreter, bell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lintel {

class System {
 public:
  virtual ~System() = default;
  virtual void GetDosVersion(int& major, int& minor) = 0;
  virtual std::optional<std::string> GetEnv(std::string_view name) const = 0;
  /// Runs the command interpreter (COMSPEC, else SHELL, else /bin/sh) interactively on
  /// the sysop's terminal, handed over in its normal mode and taken back after.
  /// Throws RuntimeFailure when it cannot be started.
  virtual void RunCommandInterpreter() = 0;
  /// Whether there is a terminal to run it on (a headless door watched from driftwatch has none).
  virtual bool CanRunCommandInterpreter() const = 0;
  /// The local bell.
  virtual void Bell() = 0;
  /// One line for the system log (the sysop's trace of what the local screen showed).
  virtual void WriteSystemLog(const std::string& line) = 0;
};

}  // namespace lintel
