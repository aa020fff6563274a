// SPDX-License-Identifier: MIT
// The door's command line, parsed once: CONFIGFILE [LOCAL] [/FD] [/n or *n] [%IRQ%], the
// switches found anywhere in it after it is put in capitals, as the BBS packages write
// them ("drift1.cfg /fd" and "DRIFT1.CFG/FD" alike). Pure: no environment, no file.
//
// Beside it, the long form a sysop can use without a node file (a first argument that
// begins with "-", but "--check"): --dropfile PATH, --local and the rest of DoorUsage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The long form's options (defaults: what the BBS's form gives).
struct DoorOptions {
  std::string dropFile;                  // --dropfile: its family from the end of its name
  int16_t node = 0;                      // --node; 0: as the drop file says
  std::string bbsName;                   // --bbs-name
  std::string sysopName;                 // --sysop "FIRST LAST"
  std::string localName;                 // --name, with --local
  int16_t localMinutes = 0;              // --minutes; 0: the local default
  int32_t localLevel = -1;               // --level; -1: the local default
  int handle = -1;                       // --handle: the caller's line, already open
  std::string connectHost, connectPort;  // --connect HOST:PORT
  bool telnet = false;                   // --telnet
  bool utf8 = false;                     // --charset utf-8
  int32_t inactivitySeconds = 300;       // --inactivity
  int16_t maxMinutes = 0;                // --max-minutes; 0: no cap
  std::string logPath;                   // --log
  std::string switches;  // the BBS's switches among the arguments ("/FD", "/5", "*7", "%IRQ%")
};

namespace lintel {

struct CommandLine {
  /// What the program was asked for: a door session; only its usage or version ("-h",
  /// "-?", "--help" or "--version"; nothing else is touched then); with "--check" first,
  /// what a session with the rest of the line would do; or, for a long form that does
  /// not parse, a usage error (usageError says why).
  enum class Request { kRun, kHelp, kVersion, kCheck, kUsageError };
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

  /// The long form, and its options (for the BBS's form, their defaults).
  bool longForm = false;
  DoorOptions options;
  std::string usageError;

  /// The caller's line named by the long form: a descriptor (--handle) or a connection
  /// the door dials (--connect). It is reached through the driver, as with "/FD".
  bool LineNamed() const { return options.handle >= 0 || !options.connectHost.empty(); }
  /// The caller on the door's standard streams: "/FD" in a session that is not local,
  /// unless the long form names another line.
  bool CallerOnStandardStreams() const { return useFossil && !local && !LineNamed(); }
};

/// Parses the text of the command line (the arguments joined by one blank).
CommandLine ParseCommandLine(std::string_view given);
/// Parses main's arguments; after "--check", the arguments that follow it.
CommandLine ParseCommandLine(int argc, const char* const* argv);
/// The long form's arguments (the program's name left out).
CommandLine ParseLongForm(const std::vector<std::string>& arguments);

/// The usage text of both forms, for program.
std::string DoorUsage(const std::string& program);

/// The decimal number the text begins with, as an interrupt switch gives it; 0 unless its
/// first character is a digit (no blank, sign or point is skipped).
int16_t LeadingDigits(std::string_view text);

}  // namespace lintel
