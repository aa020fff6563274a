// SPDX-License-Identifier: MIT
#include "framework/startup_check.h"

#include <unistd.h>

#include <memory>

#include "dropfiles/caller_record.h"
#include "dropfiles/families.h"
#include "dropfiles/text_rules.h"
#include "framework/node_config.h"
#include "framework/session_end.h"
#include "framework/startup.h"
#include "framework/state.h"
#include "platform/console_terminal.h"
#include "platform/device_channel.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/line_handover.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "platform/sysop_trace.h"
#include "platform/system.h"
#include "platform/watch_directory.h"

namespace lintel {

namespace {

// The files as the check sees them: every read goes through, every write is refused, so
// no path of start-up can change a file.
class ReadOnlyFiles : public Files {
 public:
  explicit ReadOnlyFiles(Files& inner) : inner_(inner) {}
  std::string Resolve(std::string_view path) override { return inner_.Resolve(path); }
  std::unique_ptr<TextInput> OpenInput(std::string_view path) override { return inner_.OpenInput(path); }
  bool CanOpenForReading(std::string_view path) override { return inner_.CanOpenForReading(path); }
  std::string ReadAll(std::string_view path) override { return inner_.ReadAll(path); }
  int64_t FileLength(std::string_view path) override { return inner_.FileLength(path); }
  std::string ReadRecord(std::string_view path, int64_t length, int64_t number) override {
    return inner_.ReadRecord(path, length, number);
  }
  void ReplaceWhole(std::string_view path, std::string_view) override { Refuse(path); }
  void Append(std::string_view path, std::string_view) override { Refuse(path); }
  void WriteRecord(std::string_view path, int64_t, int64_t, std::string_view) override { Refuse(path); }

 private:
  [[noreturn]] static void Refuse(std::string_view path) {
    throw RuntimeFailure(kErrorPermissionDenied, "write", std::string(path), "--check writes no file");
  }
  Files& inner_;
};

std::string Env(const std::string& name) { return Pf().system->GetEnv(name).value_or(""); }

void Add(std::string& report, const std::string& name, const std::string& value) {
  report += name + ": " + EscapedForLog(value) + "\n";
}

std::string Failure(const RuntimeFailure& failure) {
  std::string text = "error " + std::to_string(failure.errorNumber()) + " (" +
                     ErrorText(failure.errorNumber()) + ") at location " + std::to_string(failure.location());
  if (!failure.path().empty()) text += ", " + failure.operation() + " " + DescribeFile(failure.path());
  if (!failure.reason().empty()) text += ": " + failure.reason();
  return text;
}

std::string Channel(bool standardStreams) {
  std::string telnet = Env("LINTEL_TELNET");
  std::string charset =
      Env("LINTEL_CHARSET").empty() ? "code page 437" : "LINTEL_CHARSET=" + Env("LINTEL_CHARSET");
  if (Caller.DropFileKind == DropFileKind::kDoor32Sys && Caller.CommType != LineHandover::kCommLocal) {
    std::string handle = std::to_string(Caller.CommHandle);
    if (Caller.CommType == LineHandover::kCommTelnet)
      return "DOOR32.SYS telnet socket on descriptor " + handle + " (telnet decoded), " + charset +
             (standardStreams ? "; the standard streams when that is no open socket" : "");
    if (Caller.CommType == LineHandover::kCommSerial)
      return "DOOR32.SYS serial device on descriptor " + handle + ", " + charset;
    return "none: DOOR32.SYS comm type " + std::to_string(Caller.CommType) + " is not 0, 1 or 2";
  }
  if (standardStreams)
    return std::string("the standard streams (the caller on standard input and output") +
           (Caller.ConnectSpeed == "LOCAL" ? ", though the drop file describes a local logon" : "") + "), " +
           charset + (!telnet.empty() && telnet != "0" ? ", telnet decoded (LINTEL_TELNET)" : "");
  if (Caller.ConnectSpeed == "LOCAL") return "none: a local logon, the sysop at this terminal";
  DeviceChannel device([](std::string_view name) { return Pf().system->GetEnv(name); });
  std::string path = device.DevicePath(Caller.ComPort);
  std::string why = access(path.c_str(), R_OK | W_OK) == 0 ? "" : " (" + WhyNotReadable(path) + ")";
  return "COM" + std::to_string(Caller.ComPort) + " on " + path + why + ", " + charset;
}

std::string SysopConsole(bool standardStreams) {
  if (!standardStreams) return "the terminal the door runs in (none when it is started on no terminal)";
  std::string named = Env("LINTEL_CONSOLE");
  if (named.empty()) return "none (LINTEL_CONSOLE is not set; driftwatch still reaches the node)";
  ConsoleTerminal console = OpenConsoleTerminal(named, {});
  if (console.fd < 0) return console.refusal;
  close(console.fd);
  return named;
}

std::string WatchSocket() {
  std::string directory = WatchDirectoryPath([](std::string_view name) { return Pf().system->GetEnv(name); });
  std::string path = directory + "/" + WatchSocketName(Caller.NodeNumber, 1);
  std::string why = CheckWatchDirectory(directory, false);
  if (!why.empty() && access(directory.c_str(), F_OK) == 0) return path + " (not used: " + why + ")";
  return path;
}

}  // namespace

bool CheckStartup(const CommandLine& command, std::string& report) {
  ResetAllState();
  Files* files = Pf().files;
  ReadOnlyFiles readOnly(*files);
  Pf().files = &readOnly;
  struct Restore {
    Files* files;
    ~Restore() { Pf().files = files; }
  } restore{files};
  const bool local = command.local;
  const bool standardStreams = command.CallerOnStandardStreams();
  const std::string& fileName = command.configFile;
  auto stops = [&](const std::string& why) {
    Add(report, "stops", why);
    return false;
  };
  if (local) {
    Add(report, "run", "local (LOCAL on the command line): no node configuration, no drop file, no line");
    return true;
  }
  if (fileName.empty()) return stops("No Configuration file has been specified!");
  Add(report, "node configuration", DescribeFile(fileName));
  try {
    LocationMarker marker(10);
    ReadNodeConfig(fileName);
  } catch (const RuntimeFailure& failure) {
    CloseNodeConfig();
    return stops("the node configuration cannot be read: " + Failure(failure));
  }
  Add(report, "drop file", DescribeFile(Caller.DropFilePath));
  Add(report, "BBS name", Caller.BbsName);
  Add(report, "sysop", Caller.SysopName);
  const DropFileFamily* family = DropFileFamilyOf(Caller.DropFilePath);
  if (family == nullptr) {
    CloseNodeConfig();
    return stops(std::string("Configuration error! The drop file is none of ") + kFamilyNamesText);
  }
  Add(report, "family", family->name);
  if (std::string why = WhyNotReadable(Caller.DropFilePath); !why.empty()) {
    CloseNodeConfig();
    return stops("Error reading System File!! The drop file " + DescribeFile(Caller.DropFilePath) +
                 " cannot be read: " + why);
  }
  try {
    LocationMarker marker(family->location);
    ReadDropFileOfFamily(*family);
  } catch (const RuntimeFailure& failure) {
    CloseNodeConfig();
    return stops("the drop file cannot be read: " + Failure(failure));
  } catch (const ProgramExit&) {
    CloseNodeConfig();
    return stops("the drop file ends the session at start-up (its reader's message is above)");
  }
  CloseNodeConfig();
  Add(report, "caller", Caller.UserFullName);
  Add(report, "security level", std::to_string(Caller.SecurityLevel));
  Add(report, "minutes left", std::to_string(Caller.TimeLeftAtStart));
  Add(report, "node", std::to_string(Caller.NodeNumber));
  Add(report, "caller's line", Channel(standardStreams));
  Add(report, "sysop's console", SysopConsole(standardStreams));
  Add(report, "watch socket", WatchSocket());
  return true;
}

}  // namespace lintel
