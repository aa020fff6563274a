// SPDX-License-Identifier: MIT
#include "platform/command_line.h"

#include <algorithm>
#include <optional>

#include "terminal/caller_charset.h"

namespace lintel {

namespace {

std::string Capitals(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// Blanks at both ends removed.
std::string Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A whole decimal number in [low, high]; nothing else around it.
std::optional<int64_t> WholeNumber(const std::string& text, int64_t low, int64_t high) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// "/FD", "/5", "*7", "%IRQ%" and the like: what the BBS's form allows beside its file name.
bool IsDesignSwitch(const std::string& argument) {
  std::string upper = Capitals(argument);
  return upper.starts_with("/") || upper.starts_with("*") || upper == "%IRQ%";
}

std::string SplitHostPort(const std::string& text, DoorOptions& options) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return "--connect wants HOST:PORT, not \"" + text + "\"";
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (!WholeNumber(text.substr(colon + 1), 1, 65535))
    return "--connect wants a port from 1 to 65535, not \"" + text.substr(colon + 1) + "\"";
  options.connectHost = host;
  options.connectPort = text.substr(colon + 1);
  return "";
}

}  // namespace

int16_t LeadingDigits(std::string_view text) {
  int64_t value = 0;
  for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= 32767; ++i)
    value = value * 10 + (text[i] - '0');
  return static_cast<int16_t>(std::min<int64_t>(value, 32767));
}

CommandLine ParseCommandLine(std::string_view given) {
  CommandLine parsed;
  parsed.given = std::string(given);
  if (given == "--help" || given == "-h" || given == "-?") parsed.request = CommandLine::Request::kHelp;
  if (given == "--version") parsed.request = CommandLine::Request::kVersion;

  size_t first = given.find_first_not_of(' ');
  const std::string line = first == std::string_view::npos ? std::string() : Capitals(given.substr(first));
  parsed.configFile = line.substr(0, line.find(' '));
  parsed.local = line.find("LOCAL") != std::string::npos;
  parsed.useFossil = line.find("/FD") != std::string::npos;
  size_t slash = line.find('/');
  size_t star = line.find('*');
  if (slash != std::string::npos || star != std::string::npos) {
    parsed.irqFromEnvironment = line.find("%IRQ%") != std::string::npos;
    size_t at = slash != std::string::npos ? slash : star;
    parsed.irqNumber = LeadingDigits(line.substr(at + 1, 2));
  }
  return parsed;
}

namespace {

// The long form's options into command; "" or what is wrong.
std::string TakeLongForm(const std::vector<std::string>& arguments, CommandLine& command) {
  DoorOptions& options = command.options;
  bool help = false, version = false;
  bool nameGiven = false, minutesGiven = false, levelGiven = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string option = arguments[i];
    std::optional<std::string> inlineValue;
    if (option.starts_with("--") && option.find('=') != std::string::npos) {
      inlineValue = option.substr(option.find('=') + 1);
      option.resize(option.find('='));
    }
    // The option's value: after "=", or the next argument.
    auto value = [&](std::string& out) -> std::string {
      if (inlineValue) {
        out = *inlineValue;
      } else if (i + 1 < arguments.size()) {
        out = arguments[++i];
      } else {
        return option + " wants a value";
      }
      return "";
    };
    auto number = [&](int64_t low, int64_t high, int64_t& out) -> std::string {
      std::string text;
      if (std::string error = value(text); !error.empty()) return error;
      std::optional<int64_t> parsed = WholeNumber(text, low, high);
      if (!parsed)
        return option + " wants a number from " + std::to_string(low) + " to " + std::to_string(high) +
               ", not \"" + text + "\"";
      out = *parsed;
      return "";
    };
    auto flag = [&](bool& out) -> std::string {
      if (inlineValue) return option + " takes no value";
      out = true;
      return "";
    };
    std::string error;
    int64_t n = 0;
    if (option == "-h" || option == "-?" || option == "--help") {
      error = flag(help);
    } else if (option == "--version") {
      error = flag(version);
    } else if (option == "--dropfile") {
      error = value(options.dropFile);
      if (error.empty() && Trimmed(options.dropFile).empty()) error = "--dropfile wants a path";
    } else if (option == "--node") {
      if ((error = number(1, 32767, n)).empty()) options.node = static_cast<int16_t>(n);
    } else if (option == "--bbs-name") {
      error = value(options.bbsName);
    } else if (option == "--sysop") {
      error = value(options.sysopName);
    } else if (option == "--local") {
      error = flag(command.local);
    } else if (option == "--name") {
      error = value(options.localName);
      nameGiven = true;
      if (error.empty() && Trimmed(options.localName).empty()) error = "--name wants a name";
    } else if (option == "--minutes") {
      if ((error = number(1, 32767, n)).empty()) options.localMinutes = static_cast<int16_t>(n);
      minutesGiven = true;
    } else if (option == "--level") {
      if ((error = number(0, 2147483647, n)).empty()) options.localLevel = static_cast<int32_t>(n);
      levelGiven = true;
    } else if (option == "--handle") {
      if ((error = number(0, 1048575, n)).empty()) options.handle = static_cast<int>(n);
    } else if (option == "--connect") {
      std::string text;
      if ((error = value(text)).empty()) error = SplitHostPort(text, options);
    } else if (option == "--telnet") {
      error = flag(options.telnet);
    } else if (option == "--charset") {
      std::string text;
      if ((error = value(text)).empty()) {
        std::string upper = Capitals(text);
        if (CharsetIsUtf8(text))
          options.utf8 = true;
        else if (upper != "CP437" && upper != "437")
          error = "--charset wants utf-8 or cp437, not \"" + text + "\"";
      }
    } else if (option == "--inactivity") {
      if ((error = number(1, 86399, n)).empty()) options.inactivitySeconds = static_cast<int32_t>(n);
    } else if (option == "--max-minutes") {
      if ((error = number(1, 32767, n)).empty()) options.maxMinutes = static_cast<int16_t>(n);
    } else if (option == "--log") {
      error = value(options.logPath);
      if (error.empty() && options.logPath.empty()) error = "--log wants a path";
    } else if (!option.starts_with("-") && IsDesignSwitch(option)) {
      options.switches += (options.switches.empty() ? "" : " ") + option;
    } else {
      error = option.starts_with("-") ? "unknown option " + option : "unexpected argument \"" + option + "\"";
    }
    if (!error.empty()) return error;
  }
  if (help) command.request = CommandLine::Request::kHelp;
  if (version) command.request = CommandLine::Request::kVersion;
  if (help || version) return "";
  if (command.local && !options.dropFile.empty()) return "--local and --dropfile exclude each other";
  if (!command.local && (nameGiven || minutesGiven || levelGiven))
    return "--name, --minutes and --level belong to a local run (--local)";
  if (!command.local && options.dropFile.empty())
    return "name a drop file (--dropfile PATH) or run locally (--local)";
  if (command.local && (options.handle >= 0 || !options.connectHost.empty()))
    return "a local run (--local) has no caller's line: no --handle or --connect";
  if (options.handle >= 0 && !options.connectHost.empty()) return "--handle and --connect exclude each other";
  return "";
}

}  // namespace

CommandLine ParseLongForm(const std::vector<std::string>& arguments) {
  CommandLine command;
  command.longForm = true;
  for (const std::string& argument : arguments)
    command.given += (command.given.empty() ? "" : " ") + argument;
  std::string error = TakeLongForm(arguments, command);
  if (!error.empty()) {
    command.request = CommandLine::Request::kUsageError;
    command.usageError = error;
    return command;
  }
  // The BBS's switches beside the options mean what they mean on its own line; a line
  // the options name is reached through the driver, as "/FD" reaches the standard streams.
  CommandLine switches = ParseCommandLine(command.options.switches);
  command.useFossil = switches.useFossil || command.LineNamed();
  command.irqFromEnvironment = switches.irqFromEnvironment;
  command.irqNumber = switches.irqNumber;
  return command;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  bool check = argc >= 2 && std::string_view(argv[1]) == "--check";
  if (!check && argc >= 2 && std::string_view(argv[1]).starts_with("-"))
    return ParseLongForm(std::vector<std::string>(argv + 1, argv + argc));
  int first = check ? 2 : 1;
  std::string given;
  for (int i = first; i < argc; ++i) given += (i > first ? " " : "") + std::string(argv[i]);
  CommandLine parsed = ParseCommandLine(given);
  if (check) parsed.request = CommandLine::Request::kCheck;
  return parsed;
}

std::string DoorUsage(const std::string& program) {
  const std::string& p = program;
  return "usage: " + p + " CONFIGFILE [LOCAL] [/FD] [/n or *n] [%IRQ%]\n" +  //
         "       " + p + " LOCAL\n" +                                        //
         "       " + p + " --dropfile PATH [options] [/FD]\n" +              //
         "       " + p + " --local [--name \"FIRST LAST\"] [--minutes N] [--level N] [options]\n" +
         "       " + p + " --check CONFIGFILE [/FD]\n" +  //
         "       " + p + " -h | --help | --version\n" +
         R"(Runs one caller's session from CONFIGFILE (written by driftcfg), which names the
BBS's drop file: with /FD the caller is on standard input and output, else on the
drop file's COM port. LOCAL: the sysop is the caller. --check: what the door would
do with CONFIGFILE, or why it would stop; no session, no file written. Without a
CONFIGFILE:
  --dropfile PATH       the caller's drop file; its family from the end of its name
  --node N              the node number (else the drop file's)
  --bbs-name TEXT       the BBS's name
  --sysop "FIRST LAST"  the sysop's name
  --local               a local run on this terminal; --name, --minutes, --level for it
  --handle FD           the caller's line: an open socket or terminal descriptor
  --connect HOST:PORT   the caller's line: dial the BBS (raw bytes unless --telnet)
  /FD                   the caller's line: standard input and output
  --telnet              decode telnet on the caller's line
  --charset utf-8       the caller's terminal speaks UTF-8 (else code page 437)
  --inactivity SECONDS  keyboard timeout (300)
  --max-minutes N       end the session after N minutes in the door
  --log PATH            append one line per event to PATH (else LINTEL_LOG; none)
See man driftdoor.
)";
}

}  // namespace lintel
