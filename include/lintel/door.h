// SPDX-License-Identifier: MIT
// A door's life on the kit: the entry point around the door's own main flow, start-up,
// the program identity, and the two ways out.
#pragma once

#include <cstdint>
#include <string>

namespace lintel {

/// A door program: its name for --help and --version, its release, and its main flow,
/// which calls DoorStartup first and ends through EndSession (it never returns).
struct DoorProgram {
  std::string name;
  std::string version;
  void (*mainFlow)() = nullptr;
};

/// The whole program: takes the command line (the BBS's form or the long options),
/// installs the real platform (caller's line, sysop's screen and keyboard, files, clock),
/// the hang-up and termination signals, the error trap and the watch socket, runs the
/// main flow and puts the terminals back. Returns main's exit code.
int RunDoor(int argc, char** argv, const DoorProgram& program);

/// The door's name and release, shown in the farewell and on the status line.
void SetProgramIdentity(const std::string& doorName, const std::string& doorVersion);

/// Reads the command line, the node file or the options, and the drop file; paints the
/// status line, opens the caller's line. Ends the program on a configuration error.
void DoorStartup();
/// Asks the caller's terminal for ANSI (two seconds at most); sets the caller's AnsiOn.
void DetectAnsi();
/// Closes the node configuration file start-up leaves open (for GTUSER.BBS's lines).
void CloseNodeConfig();

enum class EndKind {
  kFarewell,  // "Thank you for using ...", then back to the BBS
  kQuiet,     // straight back to the BBS
};
/// Writes the drop file back (the time used, the sysop's changes), closes the line and
/// ends the program with exit code 0. Never returns.
[[noreturn]] void EndSession(EndKind kind = EndKind::kQuiet);
/// Shows and logs a run-time failure (LINTEL.ERR) and ends without writing back.
[[noreturn]] void LogFatalError(int16_t errorNumber, int16_t location);

/// Waits count seconds doing nothing else (no input, no watchdog).
void WaitSeconds(int16_t count);

/// Where the door is, for the watch viewers (driftwatch): "question", "writing", ...
void SetDoorStage(const std::string& stage);
/// The sysop's status line on the local screen: off keeps rows 24 and 25 for the door.
void SetStatusLineOff(bool off);

}  // namespace lintel
