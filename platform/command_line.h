// The door's command line, parsed once: CONFIGFILE [LOCAL] [/FD] [/n or *n] [%IRQ%], the
// switches found anywhere in it after it is put in capitals, as the BBS packages write
// them ("drift1.cfg /fd" and "DRIFT1.CFG/FD" alike). Pure: no environment, no file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lintel {

struct CommandLine {
  /// What the program was asked for: a door session; only its usage or version (the one
  /// argument "-h", "-?", "--help" or "--version"; nothing else is touched then); or,
  /// with "--check" first, what a session with the rest of the line would do.
  enum class Request { kRun, kHelp, kVersion, kCheck };
  Request request = Request::kRun;
  /// As the BBS gave it: the arguments joined by one blank.
  std::string given;
  /// Its first word in capitals (leading blanks skipped): the node configuration file;
  /// empty when none was given.
  std::string configFile;
  /// "LOCAL": the sysop's own session, with no drop file and no caller.
  bool local = false;
  /// "/FD": the caller is reached through the driver (on the standard streams).
  bool useFossil = false;
  /// "%IRQ%" beside a "/" or "*": the interrupt number comes from the environment's IRQ.
  bool irqFromEnvironment = false;
  /// The number after the first "/" (else the first "*"), e.g. "/4"; 0 when none.
  int16_t irqNumber = 0;

  /// The caller on the door's standard streams: "/FD" in a session that is not local.
  bool CallerOnStandardStreams() const { return useFossil && !local; }
};

/// Parses the text of the command line (the arguments joined by one blank).
CommandLine ParseCommandLine(std::string_view given);
/// Parses main's arguments; after "--check", the arguments that follow it.
CommandLine ParseCommandLine(int argc, const char* const* argv);

/// The decimal number the text begins with, as an interrupt switch gives it; 0 unless its
/// first character is a digit (no blank, sign or point is skipped).
int16_t LeadingDigits(std::string_view text);

}  // namespace lintel
