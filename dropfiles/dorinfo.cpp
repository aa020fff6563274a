// SPDX-License-Identifier: MIT
// DORINFOx.DEF: 13 lines, read by line number and written back in the same order; the
// node is the digit in the file's name (DORINFO1.DEF).
#include "dropfiles/dorinfo.h"

#include "dropfiles/caller_record.h"
#include "dropfiles/check_drop_file.h"
#include "dropfiles/text_rules.h"
#include "platform/steps.h"

namespace lintel {

namespace {
constexpr int kLocationDorinfo = 40;
constexpr int kLocationWriteDorinfo = 9920;

// DORINFOx.DEF numbers carry a leading blank where a minus sign would stand.
std::string SignPlaceNumber(int64_t value) { return (value < 0 ? "" : " ") + NumberText(value); }
}  // namespace

void ReadDorinfo() {
  LocationMarker marker(kLocationDorinfo);
  Caller.DropFileKind = DropFileKind::kDorinfo;
  CheckDropFileExists(Caller.DropFilePath, kLocationDorinfo);
  LineTable line = ReadLineTable(Caller.DropFilePath, 13, LineTrim::kBoth, &Caller.DropExtras);

  Caller.DropBbsName = line[1];
  Caller.DorSysopFirst = line[2];
  Caller.DorSysopLast = line[3];
  Caller.ComPortText = line[4];
  Caller.ComPort = ComPortOf(Caller.ComPortText);
  Caller.BaudLineText = line[5];
  if (size_t blank = Caller.BaudLineText.find(' '); blank != std::string::npos)
    Caller.ConnectSpeed = Caller.BaudLineText.substr(0, blank);
  // After the speed line, so that a port outside the range wins over its speed.
  if (IsComPortInRange(Caller.ComPort))
    Caller.LocalMode = 0;
  else
    GoLocal();
  Caller.NetworkText = line[6];
  Caller.UserFirstName = line[7];
  Caller.UserLastName = line[8];
  Caller.UserFullName = Caller.UserFirstName + " " + Caller.UserLastName;
  Caller.CityState = line[9];
  Caller.GraphicsText = line[10];
  Caller.ColourOn = line[10] == "0" ? 0 : -1;
  Caller.SecurityLevel = Int32Of(line[11]);
  Caller.TimeLeftAtStart = Int16Of(line[12]);
  Caller.DropLastLine = line[13];

  // The node's digit: the eighth of the last 12 characters (DORINFO1.DEF); none is 1.
  std::string_view tail = RightOf(Caller.DropFilePath, 12);
  int16_t node = Int16Of(tail.size() >= 8 ? tail.substr(7, 1) : "");
  Caller.NodeNumber = node < 1 ? 1 : node;
  Caller.LocalDisplayOn = -1;
  Caller.LockedSpeed = Caller.ConnectSpeed;
  SetLogonTimeFromClock();
  Caller.TimesOn = 1;
  Caller.LastCallDate = "01-01-80";
}

void WriteDorinfo() {
  LocationMarker marker(kLocationWriteDorinfo);
  const CallerRecord& c = Caller;
  DropFileWriter out;
  out.Line(TrimBlanks(c.DropBbsName));
  out.Line(c.DorSysopFirst);
  out.Line(c.DorSysopLast);
  out.Line(c.ConnectSpeed == "LOCAL" ? "COM0" : c.ComPortText);  // a local logon as read
  out.Line(c.BaudLineText);
  out.Line(c.NetworkText);
  out.Line(c.UserFirstName);
  out.Line(c.UserLastName);
  out.Line(c.CityState);
  out.Line(c.GraphicsText);
  out.Line(SignPlaceNumber(c.SecurityLevel));
  out.Line(SignPlaceNumber(c.TimeLeftMinutes));
  if (!c.DropLastLine.empty() || !c.DropExtras.lines.empty()) out.Line(c.DropLastLine);
  out.ReplaceFile(c.DropFilePath, c.DropExtras);
}

}  // namespace lintel
