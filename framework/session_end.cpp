// SPDX-License-Identifier: MIT
// EndSession, LogFatalError and the error-text table.
#include "framework/session_end.h"

#include <cmath>
#include <cstdio>

#include "dropfiles/caller_record.h"
#include "dropfiles/families.h"
#include "dropfiles/text_rules.h"
#include "framework/activity_log.h"
#include "framework/node_config.h"
#include "framework/startup.h"
#include "framework/state.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/keyboard.h"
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

struct ErrorEntry {
  int number;
  const char* text;
};

// clang-format off
constexpr ErrorEntry kErrorTexts[] = {
    {1,  "NEXT without FOR"},
    {2,  "Syntax Error"},
    {3,  "RETURN without GOSUB"},
    {4,  "Out of DATA"},
    {5,  "Illegal Function Call"},
    {6,  "Overflow"},
    {7,  "Out of Memory"},
    {9,  "Subscript out of range"},
    {10, "Duplicate Definition"},
    {11, "Division by Zero"},
    {13, "Type Mismatch"},
    {14, "Out of String Space"},
    {24, "Device Timeout"},
    {26, "FOR without NEXT"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {50, "FIELD overflow"},
    {52, "Bad File Number"},
    {53, "File not found"},
    {54, "Bad File Mode"},
    {55, "File already OPEN"},
    {57, "Device I/O Error"},
    {58, "File Already Exists"},
    {61, "Disk Full"},
    {62, "Input Past End"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};
// clang-format on

// A number as the log writes it: a leading blank (or the minus sign) and a trailing blank.
std::string LogNumber(int value) { return (value < 0 ? "" : " ") + std::to_string(value) + " "; }

// (80 - length) / 2 rounded to the nearest whole number, halves to the even neighbour.
int CentringPad(std::string text) {
  if (text.size() > 78) text.resize(78);
  return static_cast<int>(std::nearbyint((80.0 - static_cast<double>(text.size())) / 2.0));
}

void FarewellTexts() {
  std::string bbsName = TrimBlanks(Caller.BbsName);
  NewLines(1);
  std::string thanks = "Thank you for using ^" + Session.DoorName + "^";
  if (Caller.AnsiOn != 0) {
    DisplayText(thanks, {.fg = kYellow, .newLine = 1, .centre = 1, .codes = 1});
  } else {
    int pad = CentringPad("Thank YOU FOR USING " + Session.DoorName);
    DisplayText(std::string(pad, ' ') + thanks, {.fg = kYellow, .newLine = 1, .codes = 1});
  }
  NewLines(1);
  std::string wait = "Please wait while |" + bbsName + "| reloads.";
  if (Caller.AnsiOn != 0) {
    DisplayText(wait, {.fg = kLightCyan, .centre = 1, .codes = 1});
  } else {
    int pad = CentringPad("PLEASE WAIT WHILE " + bbsName + " RELOADS.");
    DisplayText(std::string(pad, ' ') + wait, {.fg = kLightCyan, .codes = 1});
  }
  DisplayText(" ", {.fg = kWhite, .newLine = 1});
}

void WriteLocal(const std::string& text, int16_t fg, int16_t bg) {
  LocalScreen& screen = *Pf().screen;
  screen.SetColour(static_cast<uint8_t>(MakeAttribute(fg, bg)));
  for (char c : text) screen.Teletype(static_cast<uint8_t>(c));
}

void WriteDropFile() {
  // A family without a writer (CHAIN.TXT, GTUSER.BBS) is left as the BBS wrote it.
  if (const DropFileFamily* family = FamilyOfKind(Caller.DropFileKind)) {
    if (family->write != nullptr) family->write();
    return;
  }
  ShowErrorBanner(true);  // the bell before the clear
  Pf().screen->Print("Error writing System File!!");
  TraceForSysop("Error writing System File!! " + DescribeFile(Caller.DropFilePath) +
                ": no known drop-file kind");
  WaitSeconds(4);
}

// What a slow caller has not taken yet still goes, for a bounded time: the goodbye, or
// the end of the last screen. A caller who has gone ends it at once.
constexpr int kFlushMilliseconds = 10000;

void ClosePort() {
  if (Pf().line == nullptr) return;
  Pf().line->Flush(kFlushMilliseconds);
  if (Pf().line->IsOpen()) Pf().line->Close();
}

}  // namespace

const char* ErrorText(int errorNumber) {
  for (const ErrorEntry& entry : kErrorTexts)
    if (entry.number == errorNumber) return entry.text;
  return "Undefined error";
}

void EndSession(const std::string& endKind) {
  LocationMarker marker(9905);
  CloseNodeConfig();
  // From the command line itself: the DOS check ends the session before start-up has
  // taken it, and a local run must still not write back.
  LogLeft("");
  if (Pf().commandLine.local) {
    Pf().screen->LineEnd();
    Pf().screen->Print("Returning you to DOS");
  } else {
    if (ToUpperAscii(endKind) == "Y") FarewellTexts();
    // Carrier loss from here on ends nothing more: the session is ending, and a second
    // end inside the write-back would start the write again before this one is done.
    Session.InCarrierLost = true;
    WriteDropFile();
  }
  if (Caller.LocalMode == 0) ClosePort();
  CloseNodeConfig();
  throw ProgramExit{0};
}

void LogFatalError(int16_t errorNumber, int16_t location) {
  // First: the marker below is a point between steps, and a raised carrier-lost
  // notification must not turn this end into CarrierLost's (which writes back).
  Session.InCarrierLost = true;  // nothing is written back on this path, whatever the line does
  LocationMarker marker(9916);
  try {
    ShowErrorBanner(false);
    WriteLocal(ErrorText(errorNumber), 28, 0);
    WriteLocal("  Aborting.......", 15, 0);
    Pf().screen->LineEnd();
    WaitMillisecondsOrKey(2 * kCountedSecondMilliseconds);  // 2 s as WaitSeconds counts them, or a key
  } catch (const RuntimeFailure&) {
    // The screen is only the sysop's view; the log line below still matters.
  }

  LogLeft("error " + std::to_string(errorNumber) + " at location " + std::to_string(location));
  LocalDateTime now = Pf().clock->Now();
  std::string line = "Lintel: ERROR # " + LogNumber(errorNumber) + " in Line" + LogNumber(location) + " ON " +
                     TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + std::to_string(now.year) +
                     " AT " + TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" +
                     TwoDigits(now.second) + "\r\n";
  try {
    Pf().files->Append("LINTEL.ERR", line);
  } catch (const RuntimeFailure& failure) {
    // Under a BBS standard error may reach the caller, so only say it in a run of our own.
    if (!Pf().callerOnStandardStreams)
      std::fprintf(stderr, "driftdoor: the error log line was not written: %s\n", failure.what());
  }
  try {
    ClosePort();
  } catch (const RuntimeFailure&) {
  }
  CloseNodeConfig();
  throw ProgramExit{0};
}

}  // namespace lintel
