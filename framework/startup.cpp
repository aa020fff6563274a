// SPDX-License-Identifier: MIT
// DoorStartup, DetectAnsi and the small timing and system procedures they share.
#include "framework/startup.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "dropfiles/caller_record.h"
#include "dropfiles/families.h"
#include "dropfiles/text_rules.h"
#include "framework/activity_log.h"
#include "framework/caller_escapes.h"
#include "framework/node_config.h"
#include "framework/session_end.h"
#include "framework/session_times.h"
#include "framework/state.h"
#include "framework/status.h"
#include "framework/watch_state.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/line_handover.h"
#include "platform/platform.h"
#include "platform/serial_line.h"
#include "platform/steps.h"
#include "platform/sysop_trace.h"
#include "platform/system.h"
#include "platform/waiter.h"
#include "screen/display.h"
#include "screen/local_video.h"
#include "terminal/local_screen.h"

namespace lintel {

namespace {

void WriteLocalLine(const std::string& text) {
  Pf().screen->Print(text);
  Pf().screen->LineEnd();
}

void CheckDosVersion() {
  int16_t major = 0, minor = 0;
  GetDosVersion(major, minor);
  // GetDosVersion below turns a reported major of 0 into 1, so that answer also fails here. This
  // check comes before the command line is taken and before a drop file is read.
  if (major >= 3) return;
  Pf().system->Bell();
  Pf().screen->Clear();
  Pf().screen->LineEnd();
  Pf().screen->Print("This program requires the use of DOS 3.x and above!!");
  Pf().system->Bell();
  WaitSeconds(3);
  EndSession("N");
}

// The session's driver switch and interrupt number, from the command line.
void TakeCommandLine() {
  const CommandLine& command = Pf().commandLine;
  Session.IrqNumber =
      command.irqFromEnvironment ? LeadingDigits(Pf().system->GetEnv("IRQ").value_or("")) : command.irqNumber;
  if (command.useFossil) Session.UseFossil = -1;
}

[[noreturn]] void NoConfigurationFile() {
  ShowErrorBanner(false);
  Pf().screen->Print("No Configuration file has been specified!");
  TraceForSysop("No Configuration file has been specified! (command line \"" + Pf().commandLine.given +
                "\")");
  WaitSeconds(3);
  throw ProgramExit{0};
}

[[noreturn]] void NoDropFileFamily() {
  Pf().system->Bell();
  Pf().screen->LineEnd();
  WriteLocalLine("Configuration error!  You must specify the path to one of the following:");
  WriteLocalLine("USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
  WriteLocalLine("DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS or TRIBBS.SYS");
  TraceForSysop(
      "Configuration error! The drop file " + DescribeFile(Caller.DropFilePath) + " named in " +
      (Pf().commandLine.longForm ? std::string("--dropfile") : DescribeFile(Pf().commandLine.configFile)) +
      " is none of " + kFamilyNamesText);
  WaitSeconds(3);
  throw ProgramExit{0};
}

// The BBS and sysop names a node file would give, from --bbs-name and --sysop; --node.
void TakeLongFormNames() {
  const DoorOptions& options = Pf().commandLine.options;
  if (!options.bbsName.empty()) Caller.BbsName = TrimBlanks(options.bbsName);
  if (!options.sysopName.empty()) Caller.SysopName = TrimBlanks(options.sysopName);
  if (options.node > 0) Caller.NodeNumber = options.node;
}

void ReadGtuserNodeLines() {
  int16_t values[2] = {0, 0};
  for (int16_t& value : values) {
    if (NodeConfigInput() != nullptr && !NodeConfigInput()->AtEnd())
      value = ClampToInt16(LeadingNumber(NodeConfigInput()->ReadLine()));
    if (value < 1) value = 1;
  }
  Caller.ComPort = values[0];
  Caller.NodeNumber = values[1];
}

void ReadDropFile(LocationMarker& marker) {
  for (const DropFileFamily& family : DropFileFamilies()) {
    marker.Set(family.location);
    if (!NamesFamily(Caller.DropFilePath, family)) continue;
    return ReadDropFileOfFamily(family);
  }
  NoDropFileFamily();
}

void SetLocalDefaults() {
  LocalDateTime now = Pf().clock->Now();
  Caller.UserFullName = "SysOp";
  Caller.UserFirstName = "SysOp";
  Caller.TimeLeftAtStart = 999;
  Caller.TimesOn = 1;
  Caller.BbsName = "Local";
  Caller.ComPort = 1;
  Caller.NodeNumber = 1;
  Caller.LocalMode = 1;
  Caller.LocalDisplayOn = -1;
  SetLogonTimeFromClock();
  Caller.LastCallDate = TwoDigits(now.month) + TwoDigits(now.day) + TwoDigits(now.year % 100);
  // DoorStartup derives LocalMode again from this text, so "LOCAL" here is what keeps the session
  // local, not the LocalMode set above.
  Caller.ConnectSpeed = "LOCAL";
  Caller.LockedSpeed = "LOCAL";
  Caller.AnsiOn = -1;
  Caller.ColourOn = -1;
}

// The line DOOR32.SYS hands over. A handle that cannot be used is told on the local
// screen and on standard error (unless the caller may be there); the error trap then
// shows it again, writes its cause to the system log and its line to LINTEL.ERR.
void TakeOverHandedLine() {
  LocationMarker marker(9909);
  // Without a handover object the line already in Pf().line stays in use.
  if (Pf().handover == nullptr) return;
  try {
    Pf().line = Pf().handover->TakeOver(Caller.CommType, Caller.CommHandle);
  } catch (const RuntimeFailure& failure) {
    std::string text = "DOOR32.SYS: " + failure.path() + " is " + failure.reason();
    if (!Pf().callerOnStandardStreams) std::fprintf(stderr, "driftdoor: %s\n", text.c_str());
    LocalScreen& screen = *Pf().screen;
    screen.SetColour(kGreyOnBlack);
    screen.Clear();
    Pf().system->Bell();
    screen.SetCursor(19, 1);
    screen.SetColour(kLightRedOnBlack);
    screen.Print(text);
    WaitMillisecondsOrKey(2000);  // time to read it
    throw;
  }
}

[[noreturn]] void FossilMissing() {
  ClearScreen(kBlack);
  DisplayText("Fossil driver not initialized!",
              {.fg = kLightRed, .blink = 1, .row = 10, .column = 1, .newLine = 1, .centre = 1});
  TraceForSysop("Fossil driver not initialized! (no caller on standard input and output)");
  WaitSeconds(5);
  EndSession("Y");
}

}  // namespace

const DropFileFamily* DropFileFamilyOf(const std::string& path) {
  for (const DropFileFamily& family : DropFileFamilies())
    if (NamesFamily(path, family)) return &family;
  return nullptr;
}

void ReadDropFileOfFamily(const DropFileFamily& family) {
  if (family.portFromNodeConfig) ReadGtuserNodeLines();
  family.read();
}

void OpenSerialPort() {
  if (Session.UseFossil != 0) {
    // FossilAnswer is compared with the signature right after this call, so the driver's answer
    // has to be in it by then; the other branch passes the interrupt number in the same position.
    Pf().line->Open(Caller.ComPort, Session.FossilAnswer, 0, 0, 0, 3, true);
    if (Session.FossilAnswer != kFossilSignature) FossilMissing();
  } else {
    auto irq = static_cast<uint16_t>(Session.IrqNumber);
    Pf().line->Open(Caller.ComPort, irq, 0, 0, 0, 3, false);
  }
}

void ArmCarrierWatch(bool on) {
  Session.CarrierWatchArmed = on;
  Pf().line->WatchCarrier(on);
}

void DoorStartup() {
  LocationMarker marker(9907);
  CheckDosVersion();

  LocalDateTime now = Pf().clock->Now();
  Caller.SysopTimeAdjust = 0;
  Output.CrLf = "\r\n";
  Output.Esc = "\x1b";
  Caller.DoorStartMinutes = static_cast<int16_t>(now.hour * 60 + now.minute);
  Input.LastKeyTime = SecondsSinceMidnight();
  Output.CurrentRow = 1;
  Output.CurrentColumn = 1;

  TakeCommandLine();
  const std::string& fileName = Pf().commandLine.configFile;

  const DoorOptions& options = Pf().commandLine.options;
  if (Pf().commandLine.local) {
    marker.Set(21);
    SetLocalDefaults();
    if (!options.localName.empty()) {
      Caller.UserFullName = TrimBlanks(WithoutControlCharacters(options.localName));
      Caller.UserFirstName.clear();
    }
    if (options.localMinutes > 0) Caller.TimeLeftAtStart = options.localMinutes;
    if (options.localLevel >= 0) Caller.SecurityLevel = options.localLevel;
    TakeLongFormNames();
  } else if (Pf().commandLine.longForm) {
    // No node file: what it would give comes from the options.
    marker.Set(10);
    Caller.DropFilePath = ToUpperAscii(TrimBlanks(options.dropFile));
    TakeLongFormNames();
    {
      StepsHeld whole;
      ReadDropFile(marker);
    }
    if (options.node > 0) Caller.NodeNumber = options.node;
    if (Caller.BbsName.empty())
      Caller.BbsName = Caller.DropBbsName.empty() ? "the BBS" : WithoutControlCharacters(Caller.DropBbsName);
    marker.Set(21);
  } else {
    if (fileName.empty()) NoConfigurationFile();
    marker.Set(10);
    {
      // A hang-up while the files are read is acted on once they are read whole: the
      // session's end writes the drop file back, and one read in part would go back with
      // fields missing or as another family (USERINFO.DAT is read after its DOOR.SYS).
      StepsHeld whole;
      ReadNodeConfig(fileName);
      ReadDropFile(marker);
    }
    marker.Set(21);
  }

  if (Caller.UserFirstName.empty()) {
    size_t blank = Caller.UserFullName.find(' ');
    if (blank != std::string::npos) Caller.UserFirstName = Caller.UserFullName.substr(0, blank);
  }
  Caller.LocalMode = Caller.ConnectSpeed == "LOCAL" ? 1 : 0;
  // Under "/FD" the standard streams are whoever is connected, whatever the drop file says:
  // BBS packages write a local logon for remote callers. The caller gets the line's
  // protocol (ANSI request, carrier watch) and never the sysop's screen or keys; the drop
  // file still goes back as read (its writers test ConnectSpeed, not LocalMode).
  // So too on a line the long form names (--handle, --connect).
  if (Pf().callerOnStandardStreams || Pf().commandLine.LineNamed()) Caller.LocalMode = 0;
  RefreshStatus();
  StartWatch();
  LogEntered();
  Output.CurrentRow = static_cast<int16_t>(Pf().screen->CursorRow());
  Output.CurrentColumn = static_cast<int16_t>(Pf().screen->CursorColumn());

  if (Caller.LocalMode == 0) {
    if (Caller.DropFileKind == DropFileKind::kDoor32Sys) TakeOverHandedLine();
    OpenSerialPort();
    ArmCarrierWatch(true);
  }
}

// Sets AnsiOn when the terminal answers and never clears it, so without an answer the earlier
// value stands. Output.Esc must already be set, which DoorStartup does.
void DetectAnsi() {
  LocationMarker marker(9903);
  if (Caller.LocalMode == 1) {
    Caller.AnsiOn = -1;
    return;
  }
  SerialLine& line = *Pf().line;
  // Bytes already waiting are dropped first, since an old '[' among them would count as an answer.
  line.Purge();
  line.Send(" ");
  // Asks for the cursor position; an ANSI terminal answers ESC [ row ; column R, for example ESC
  // [1;2R.
  line.Send(Output.Esc + "[6n");
  // The reply is taken as it comes: the wait is WaitSeconds(2), cut short only by a
  // complete cursor-position report (or a caller who has gone).
  const int64_t until = Pf().clock->SteadyMilliseconds() + 2 * kCountedSecondMilliseconds;
  bool bracket = false, reported = false;
  std::string report;
  while (!reported) {
    while (!reported && line.ByteWaiting()) {
      char byte = static_cast<char>(line.TakeByte());
      // Remembered apart from the report: a '[' alone is enough to turn ANSI on, even if the rest
      // is late or garbled.
      bracket = bracket || byte == '[';
      // An ESC starts a new report, so stray bytes before it cannot spoil the match.
      if (byte == Output.Esc[0]) report.clear();
      report += byte;
      ReportMatch match = MatchCursorReport(report);
      reported = match == ReportMatch::kComplete;
      if (match == ReportMatch::kNone) report.clear();
    }
    if (reported || Pf().clock->SteadyMilliseconds() >= until || CarrierLostRaised() || line.CarrierLost())
      break;
    Pf().waiter->Wait(Waiter::kLine, until);
  }
  while (!bracket && line.ByteWaiting()) bracket = line.TakeByte() == '[';
  if (bracket) {
    Caller.AnsiOn = -1;
    // Drops what is left of the answer, so that it is not taken for the caller's typing.
    line.Purge();
  }
}

void WaitSeconds(int16_t count) {
  if (count <= 0) return;
  // Through the one wait, watching no input: viewers are served and a slow caller is sent
  // to meanwhile; no key is taken, and only carrier loss ends the pause early.
  const int64_t until = Pf().clock->SteadyMilliseconds() + count * kCountedSecondMilliseconds;
  while (Pf().clock->SteadyMilliseconds() < until && !CarrierLostRaised()) Pf().waiter->Wait(0, until);
}

void GetDosVersion(int16_t& major, int16_t& minor) {
  int reportedMajor = 0, reportedMinor = 0;
  Pf().system->GetDosVersion(reportedMajor, reportedMinor);
  // DOS 1.x reports major version 0, hence the 1.
  major = static_cast<int16_t>(reportedMajor == 0 ? 1 : reportedMajor);
  minor = static_cast<int16_t>(reportedMinor);
}

}  // namespace lintel
