// SPDX-License-Identifier: MIT
// CALLINFO.BBS: 36 lines, read by line number and written back in the same order; the
// speed stands as a code on line 2.
#include "dropfiles/callinfo_bbs.h"

#include <algorithm>

#include "dropfiles/caller_record.h"
#include "dropfiles/check_drop_file.h"
#include "dropfiles/text_rules.h"
#include "platform/steps.h"

namespace lintel {

namespace {
// Carries CALLINFO.BBS into the shared Caller record and back out. The reader takes the path
// already stored in Caller.DropFilePath, checks that the file opens, loads 36 trimmed lines and
// spreads them over the record. Some lines are stored only under their line number, so the writer
// can hand them back. The writer works from the record alone and never rereads the file, so a read
// has to come first.
constexpr int kLocationCallinfoBbs = 20;
constexpr int kLocationWriteCallinfoBbs = 9917;
}  // namespace

void ReadCallinfoBbs() {
  LocationMarker marker(kLocationCallinfoBbs);
  Caller.DropFileKind = DropFileKind::kCallinfoBbs;
  CheckDropFileExists(Caller.DropFilePath, kLocationCallinfoBbs);
  LineTable line = ReadLineTable(Caller.DropFilePath, 36, LineTrim::kBoth, &Caller.DropExtras);

  Caller.UserFullName = line[1];
  Caller.ConnectSpeed = CallinfoSpeedOfCode(line[2]);
  if (Caller.ConnectSpeed == "LOCAL") Caller.LocalMode = 1;
  Caller.CityState = line[3];
  Caller.SecurityLevel = Int32Of(line[4]);
  Caller.TimeLeftAtStart = Int16Of(line[5]);
  Caller.GraphicsText = line[6];
  Caller.ColourOn = line[6] == "COLOR" ? -1 : 0;
  Caller.Password = line[7];
  Caller.UserRecordNumber = Int16Of(line[8]);
  // Line 9, the minutes used, is recomputed from the logon time.
  Caller.CallinfoLine10 = line[10];
  // The whole stamp is kept for the writer; only its first five characters become the time. "9:05
  // x" is cut to "9:05 " and trimmed to "9:05".
  Caller.LogonStamp = line[11];
  Caller.LogonTimeText = TrimBlanks(LeftOf(Caller.LogonStamp, 5));
  Caller.LogonMinutes = MinutesOfTimeText(Caller.LogonTimeText);
  if (Caller.LogonTimeText.empty()) SetLogonTimeFromClock();
  Caller.ConferencesJoined = line[12];
  Caller.FilesToday = Int32Of(line[13]);
  Caller.DownloadKLimit = Int32Of(line[14]);
  Caller.DownloadKToday = Int32Of(line[15]);
  Caller.CallinfoLine16 = Int32Of(line[16]);
  Caller.HomePhone = line[17];
  Caller.LastCallStamp = line[18];
  // "03/15/26 21:40" gives "03-15-26" here, while LastCallStamp keeps the slashes and the time for
  // the way back.
  Caller.LastCallDate = std::string(LeftOf(Caller.LastCallStamp, 8));
  for (char& c : Caller.LastCallDate)
    if (c == '/') c = '-';
  Caller.ExpertMode = line[19];
  Caller.DefaultProtocol = line[20];
  Caller.LastFileScanDate = line[21];
  Caller.TimesOn = Int16Of(line[22]);
  Caller.PageLength = Int16Of(line[23]);
  Caller.CallinfoLine24 = line[24];
  Caller.UploadCount = Int32Of(line[25]);
  Caller.DownloadCount = Int32Of(line[26]);
  Caller.CallinfoLine27 = line[27];
  Caller.ConnectionTypeText = line[28];
  if (EqualsIgnoringCase(line[28], "LOCAL")) {
    Caller.ConnectSpeed = "LOCAL";
    Caller.LocalMode = 1;
  }
  Caller.ComPortText = line[29];
  Caller.ComPort = ComPortOf(Caller.ComPortText);
  if (!IsComPortInRange(Caller.ComPort)) GoLocal();
  Caller.BirthDate = line[30];
  if (!line[31].empty()) Caller.LockedSpeed = line[31];
  if (!line[32].empty()) Caller.CallinfoLine32 = line[32];
  if (!line[33].empty()) {
    Caller.ErrorCorrectionText = line[33];
    if (line[33].find("MNP") != std::string::npos) Caller.ErrorCorrected = -1;
  }
  if (!line[34].empty()) Caller.CallinfoLine34 = line[34];
  Caller.NodeNumber = 1;
  // A node number below 1 is raised to 1, so "0" and a blank line both mean node 1, and "4" stays
  // 4.
  if (!line[35].empty()) Caller.NodeNumber = std::max<int16_t>(1, Int16Of(line[35]));
  if (!line[36].empty()) Caller.CallinfoLine36 = line[36];
  Caller.LocalDisplayOn = -1;
}

void WriteCallinfoBbs() {
  LocationMarker marker(kLocationWriteCallinfoBbs);
  const CallerRecord& c = Caller;
  DropFileWriter out;
  out.Line(c.UserFullName);
  out.Line(CallinfoCodeOfSpeed(c.ConnectSpeed));
  out.Line(c.CityState);
  out.Number(c.SecurityLevel);
  out.Number(c.TimeLeftMinutes);
  out.Line(c.GraphicsText);
  out.Line(c.Password);
  out.Number(c.UserRecordNumber);
  out.Number(c.MinutesUsed);
  out.Line(c.CallinfoLine10);
  out.Line(c.LogonStamp);
  out.Line(c.ConferencesJoined);
  out.Number(c.FilesToday);
  out.Number(c.DownloadKLimit);
  out.Number(c.DownloadKToday);
  out.Number(c.CallinfoLine16);
  out.Line(c.HomePhone);
  out.Line(c.LastCallStamp);
  out.Line(c.ExpertMode);
  out.Line(c.DefaultProtocol);
  out.Line(c.LastFileScanDate);
  out.Number(c.TimesOn);
  out.Number(c.PageLength);
  out.Line(c.CallinfoLine24);
  out.Number(c.UploadCount);
  out.Number(c.DownloadCount);
  out.Line(c.CallinfoLine27);
  out.Line(c.ConnectionTypeText);
  out.Line(c.ComPortText);
  out.Line(c.BirthDate);
  out.Line(c.LockedSpeed);
  out.Line(c.CallinfoLine32);
  out.Line(c.ErrorCorrectionText);
  out.Line(c.CallinfoLine34);
  out.Number(c.NodeNumber);
  out.Line(c.CallinfoLine36);
  out.ReplaceFile(c.DropFilePath, c.DropExtras);
}

}  // namespace lintel
