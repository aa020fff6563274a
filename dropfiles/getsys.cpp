// Readers of the text drop files: DOOR.SYS, USERINFO.DAT, DORINFOx.DEF, CALLINFO.BBS,
// CHAIN.TXT, SFDOORS.DAT, GTUSER.BBS and TRIBBS.SYS.
// Each sets DropFileKind, checks that the file can be opened, reads its line table
// and takes the fields by line number; failures report the reader's location number.
#include "dropfiles/getsys.h"

#include <algorithm>

#include "dropfiles/caller_record.h"
#include "dropfiles/check_drop_file.h"
#include "dropfiles/gtuser_line.h"
#include "dropfiles/text_rules.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/steps.h"

namespace {
// Each reader gives its number to its LocationMarker and to CheckDropFileExists. The numbers
// differ from those in the family table, so a report tells a failed read from a failed name test.
constexpr int kLocationCallinfoBbs = 20;
constexpr int kLocationDoorSys = 30;
constexpr int kLocationDorinfo = 40;
constexpr int kLocationGtuserBbs = 45;
constexpr int kLocationTribbsSys = 73;
constexpr int kLocationUserinfoDat = 75;
constexpr int kLocationSfdoorsDat = 120;
constexpr int kLocationChainTxt = 130;

// "MM/DD/YY" (any separators, a four-digit year too) as "MM-DD-YY": characters 1-2,
// 4-5 and the last two, whatever stands between them.
std::string DoorSysDate(std::string_view text) {
  std::string date(LeftOf(text, 2));
  date += "-";
  // substr throws when its start lies past the end, hence the length test; a shorter text gives an
  // empty middle part. A full date such as 03/15/1999 becomes 03-15-99.
  date += text.size() > 3 ? text.substr(3, 2) : std::string_view();
  date += "-";
  date += RightOf(text, 2);
  return date;
}
}  // namespace

// Fills the record line by line in file order. The port check follows the speed, and the clock
// fallback comes last, so each can override what the lines gave.
void ReadDoorSys() {
  LocationMarker marker(kLocationDoorSys);
  Caller.DropFileKind = DropFileKind::kDoorSys;
  CheckDropFileExists(Caller.DropFilePath, kLocationDoorSys);
  LineTable line = ReadLineTable(Caller.DropFilePath, 52, LineTrim::kBoth, &Caller.DropExtras);
  Caller.DoorSysLastFilledLine = 0;
  for (int n = 1; n <= line.LinesRead(); ++n)
    if (!line[n].empty()) Caller.DoorSysLastFilledLine = static_cast<int16_t>(n);

  Caller.ComPortText = line[1];
  Caller.ComPort = ComPortOf(Caller.ComPortText);
  Caller.ConnectSpeedText = line[2];
  Caller.ConnectSpeed = line[2];
  if (!IsComPortInRange(Caller.ComPort)) GoLocal();
  Caller.DataBits = Int16Of(line[3]);
  Caller.NodeNumber = Int16Of(line[4]);
  Caller.LockedSpeed = line[5];
  Caller.LocalDisplayOn = IsY(line[6]) ? -1 : 0;
  Caller.PrinterOn = IsY(line[7]) ? -1 : 0;
  Caller.PageBellOn = IsY(line[8]) ? -1 : 0;
  Caller.CallerAlarmOn = IsY(line[9]) ? -1 : 0;
  Caller.UserFullName = line[10];
  Caller.CityState = line[11];
  Caller.HomePhone = line[12];
  Caller.DataPhone = line[13];
  Caller.Password = line[14];
  Caller.SecurityLevel = Int32Of(line[15]);
  Caller.TimesOn = Int16Of(line[16]);
  Caller.LastCallDate = DoorSysDate(line[17]);
  Caller.SecondsLeftText = line[18];
  Caller.TimeLeftAtStart = Int16Of(line[19]);
  Caller.GraphicsText = line[20];
  // Only the exact text GR turns colour on; any other text, an empty line included, turns it off.
  Caller.ColourOn = line[20] == "GR" ? -1 : 0;
  Caller.PageLength = Int16Of(line[21]);
  Caller.ExpertMode = line[22];
  Caller.ConferencesJoined = line[23];
  Caller.ConferenceNumber = line[24];
  Caller.ExpirationDate = line[25];
  Caller.UserRecordNumber = Int16Of(line[26]);
  Caller.DefaultProtocol = line[27];
  Caller.UploadCount = Int32Of(line[28]);
  Caller.DownloadCount = Int32Of(line[29]);
  Caller.DownloadKToday = Int32Of(line[30]);
  Caller.DownloadKLimit = Int32Of(line[31]);
  Caller.BirthDate = line[32];
  Caller.MainDirPath = line[33];
  Caller.GeneralDirPath = line[34];
  Caller.SysopNameText = line[35];
  Caller.AliasName = line[36];
  Caller.EventTime = line[37];
  // True is 1 here, but -1 in ReadCallinfoBbs and ReadTribbsSys, so only a comparison with 0 works
  // for every family.
  Caller.ErrorCorrected = IsY(line[38]) ? 1 : 0;
  Caller.AnsiNgText = line[39];
  Caller.NetworkText = line[40];
  Caller.DefaultColour = Int16Of(line[41]);
  Caller.TimeCredits = Int16Of(line[42]);
  Caller.LastFileScanDate = line[43];
  Caller.LogonTimeText = line[44];
  Caller.LogonMinutes = MinutesOfTimeText(Caller.LogonTimeText);
  Caller.LastCallTime = line[45];
  Caller.MaxFilesPerDay = Int16Of(line[46]);
  Caller.FilesToday = Int32Of(line[47]);
  Caller.UploadK = Int32Of(line[48]);
  Caller.DownloadK = Int32Of(line[49]);
  Caller.UserComment = line[50];
  Caller.DoorsOpened = Int16Of(line[51]);
  Caller.MsgsLeft = Int16Of(line[52]);
  if (Caller.LogonTimeText.empty()) SetLogonTimeFromClock();
}

// Through the family table this runs after ReadDoorSys and overwrites only the fields it assigns.
// The COM port and node number, for instance, are not set here and stay as DOOR.SYS gave them.
void ReadUserinfoDat() {
  LocationMarker marker(kLocationUserinfoDat);
  Caller.DropFileKind = DropFileKind::kUserinfoDat;
  CheckDropFileExists(Caller.DropFilePath, kLocationUserinfoDat);
  LineTable line = ReadLineTable(Caller.DropFilePath, 19, LineTrim::kBoth, &Caller.DropExtras);

  Caller.UserFullName = line[1];
  Caller.ConnectSpeed = line[2];
  Caller.UserinfoLine3 = line[3];
  Caller.UserinfoLine4 = line[4];
  Caller.ErrorCorrected = IsY(line[5]) ? 1 : 0;
  Caller.LogonStamp = line[6];
  // A stamp without a time keeps the logon time the DOOR.SYS beside it gave, so the
  // minutes used still count from a logon rather than from midnight.
  std::string logonTime = TrimBlanks(LeftOf(Caller.LogonStamp, 5));
  // The text and its minutes are replaced together, so the two never come from different files.
  if (!logonTime.empty()) {
    Caller.LogonTimeText = logonTime;
    Caller.LogonMinutes = MinutesOfTimeText(logonTime);
  }
  Caller.UserinfoLine7 = line[7];
  Caller.TimeLeftAtStart = Int16Of(line[8]);
  Caller.UserinfoLine9 = line[9];
  Caller.UserinfoLine10 = Int16Of(line[10]);
  Caller.UserinfoLine11 = Int16Of(line[11]);
  Caller.UserinfoLine12 = line[12];
  Caller.UserinfoLine13 = Int16Of(line[13]);
  Caller.UserinfoLine14 = line[14];
  Caller.UserinfoLine15 = line[15];
  Caller.UserinfoLine16 = line[16];
  Caller.UserinfoLine17 = Int32Of(line[17]);
  Caller.UserinfoLine18 = Int32Of(line[18]);
  Caller.UserinfoLine19 = line[19];
}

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
  // The speed is the text before the first blank, so 38400 BAUD,N,8,1 gives 38400. A line without
  // a blank leaves the connect speed as it was.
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
  // The test is for plain text, not for colour: only 0 turns colour off, and an empty line counts
  // as colour.
  Caller.ColourOn = line[10] == "0" ? 0 : -1;
  Caller.SecurityLevel = Int32Of(line[11]);
  Caller.TimeLeftAtStart = Int16Of(line[12]);
  Caller.DropLastLine = line[13];

  // The node's digit: the eighth of the last 12 characters (DORINFO1.DEF); none is 1.
  std::string_view tail = RightOf(Caller.DropFilePath, 12);
  int16_t node = Int16Of(tail.size() >= 8 ? tail.substr(7, 1) : "");
  Caller.NodeNumber = node < 1 ? 1 : node;
  Caller.LocalDisplayOn = -1;
  // Copied once the port has been judged, so both speeds agree even when GoLocal has changed the
  // first.
  Caller.LockedSpeed = Caller.ConnectSpeed;
  SetLogonTimeFromClock();
  Caller.TimesOn = 1;
  Caller.LastCallDate = "01-01-80";
}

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
  // The whole stamp is kept beside the time cut from it: a stamp starting with 21:40 gives that
  // text and 1300 minutes.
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
  // The first eight characters are the date, and its slashes become dashes to match the form
  // DoorSysDate produces: 03/15/99 is stored as 03-15-99.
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
  // Case does not matter here, unlike in the comparison with COLOR above.
  if (EqualsIgnoringCase(line[28], "LOCAL")) {
    Caller.ConnectSpeed = "LOCAL";
    Caller.LocalMode = 1;
  }
  Caller.ComPortText = line[29];
  Caller.ComPort = ComPortOf(Caller.ComPortText);
  if (!IsComPortInRange(Caller.ComPort)) GoLocal();
  Caller.BirthDate = line[30];
  // From here on, apart from the node number, an empty line leaves the field alone, so a file
  // without these lines does not wipe values already in the record.
  if (!line[31].empty()) Caller.LockedSpeed = line[31];
  if (!line[32].empty()) Caller.CallinfoLine32 = line[32];
  if (!line[33].empty()) {
    Caller.ErrorCorrectionText = line[33];
    // Only sets the flag; a text without MNP in capitals leaves it unchanged.
    if (line[33].find("MNP") != std::string::npos) Caller.ErrorCorrected = -1;
  }
  if (!line[34].empty()) Caller.CallinfoLine34 = line[34];
  Caller.NodeNumber = 1;
  // The node number is at least 1: an empty line keeps the 1 set above, and a 0 or negative number
  // is raised to it.
  if (!line[35].empty()) Caller.NodeNumber = std::max<int16_t>(1, Int16Of(line[35]));
  if (!line[36].empty()) Caller.CallinfoLine36 = line[36];
  Caller.LocalDisplayOn = -1;
}

// No extra lines are collected, since the family table has no writer for this format and nothing
// is put back.
void ReadChainTxt() {
  LocationMarker marker(kLocationChainTxt);
  Caller.DropFileKind = DropFileKind::kChainTxt;
  CheckDropFileExists(Caller.DropFilePath, kLocationChainTxt);
  LineTable line = ReadLineTable(Caller.DropFilePath, 29);

  Caller.UserFullName = line[3];
  Caller.LastCallDate = line[8];
  Caller.SecurityLevel = Int32Of(line[11]);
  // A 1 anywhere in the line turns colour on; without one the flag keeps its earlier value.
  if (line[14].find('1') != std::string::npos) Caller.ColourOn = -1;
  Caller.TimeLeftAtStart = ClampToInt16(Int32Of(line[16]) / 60);
  Caller.ConnectSpeed = line[20].find("KB") != std::string::npos ? "LOCAL" : line[20];
  Caller.ComPort = Int16Of(line[21]);
  Caller.LocalDisplayOn = -1;
  Caller.NodeNumber = 1;
  // Line 24 holds the logon time as seconds since midnight; without a usable one the
  // minutes used count from the door's start, as for the other families.
  int64_t logonSeconds = LeadingNumber(line[24]);
  // 86400 is the number of seconds in a day, so the last usable value is 86399. For example, 45000
  // gives 750 minutes, which are split into 12 hours and 30 minutes.
  if (!line[24].empty() && logonSeconds >= 0 && logonSeconds < 86400) {
    int minutes = static_cast<int>(logonSeconds / 60);
    Caller.LogonTimeText = TimeText(minutes / 60, minutes % 60);
    Caller.LogonMinutes = static_cast<int16_t>(minutes);
  } else {
    SetLogonTimeFromClock();
  }
}

// The defaults are set before the file is read, so that lines which do carry such a value can
// replace them. The last call date and the call count have no line here and keep theirs.
void ReadSfdoorsDat() {
  LocationMarker marker(kLocationSfdoorsDat);
  Caller.DropFileKind = DropFileKind::kSfdoorsDat;
  Caller.LocalDisplayOn = -1;
  Caller.LastCallDate = TodayDateText();
  SetLogonTimeFromClock();  // line 15 replaces the text, not the minutes
  Caller.TimesOn = 1;
  CheckDropFileExists(Caller.DropFilePath, kLocationSfdoorsDat);
  LineTable line = ReadLineTable(Caller.DropFilePath, 33, LineTrim::kBoth, &Caller.DropExtras);

  Caller.UserRecordNumber = Int16Of(line[1]);
  Caller.UserFullName = line[2];
  Caller.Password = line[3];
  Caller.UserFirstName = line[4];
  // A speed of 0 stands for a local session and is stored as the word LOCAL, which the other
  // readers use too.
  Caller.ConnectSpeed = LeadingNumber(line[5]) == 0 ? "LOCAL" : line[5];
  Caller.ComPort = Int16Of(line[6]);
  Caller.TimeLeftAtStart = Int16Of(line[7]);
  Caller.SfLine8 = Int32Of(line[8]);
  Caller.SfLine9 = line[9];
  Caller.SfLine10 = line[10];
  // Only TRUE, in either case, switches the two flags on; any other text leaves them as they were.
  if (EqualsIgnoringCase(line[10], "TRUE")) {
    Caller.AnsiOn = -1;
    Caller.ColourOn = -1;
  }
  Caller.SecurityLevel = Int32Of(line[11]);
  Caller.UploadCount = Int32Of(line[12]);
  Caller.DownloadCount = Int32Of(line[13]);
  Caller.TimeLimitMinutes = Int16Of(line[14]);
  Caller.LogonSeconds = Int32Of(line[15]);
  Caller.LogonTimeText =
      NumberText(Caller.LogonSeconds / 3600) + ":" + NumberText(Caller.LogonSeconds % 3600 / 60);
  Caller.SfLine16 = Int32Of(line[16]);
  Caller.SfLine17 = line[17];
  Caller.SfLine18 = line[18];
  Caller.SfLine19 = line[19];
  Caller.SfLine20 = line[20];
  if (EqualsIgnoringCase(line[21], "TRUE")) Caller.ErrorCorrected = 1;
  Caller.SfLine22 = line[22];
  Caller.SfLine23 = line[23];
  Caller.NodeNumber = Int16Of(line[24]);
  Caller.SfLine25 = Int32Of(line[25]);
  Caller.FilesToday = Int32Of(line[26]);
  Caller.DownloadKLimit = Int32Of(line[27]);
  Caller.DownloadKToday = Int32Of(line[28]);
  Caller.UploadK = Int32Of(line[29]);
  Caller.DownloadK = Int32Of(line[30]);
  Caller.HomePhone = line[31];
  Caller.CityState = line[32];
  if (!line[33].empty()) Caller.DropLastLine = line[33];
}

namespace {
// GTUSER.BBS privilege letter to security level.
int32_t GtuserLevelOf(char letter) {
  // The character codes make one falling scale without gaps: 0 to 9 give 62 down to 53, A to Z
  // give 52 down to 27, and a to z give 26 down to 1. Other characters give 63.
  if (letter >= '0' && letter <= '9') return 110 - letter;
  if (letter >= 'A' && letter <= 'Z') return 117 - letter;
  if (letter >= 'a' && letter <= 'z') return 123 - letter;
  return 63;
}

}  // namespace

// The whole record is one line, split into fields at its blanks. How many blanks were found tells
// which of the last fields are there, so that count is tested before the second limit or the logon
// time is used.
void ReadGtuserBbs() {
  LocationMarker marker(kLocationGtuserBbs);
  Caller.DropFileKind = DropFileKind::kGtuserBbs;
  CheckDropFileExists(Caller.DropFilePath, kLocationGtuserBbs);
  const std::string text = ReadLineTable(Caller.DropFilePath, 1)[1];
  GtuserFields fields = SplitGtuserLine(text);
  const std::string* field = fields.field;

  Caller.SecurityLevel = GtuserLevelOf(text.empty() ? '\0' : text[0]);
  Caller.UserFirstName = field[1];
  // A lone semicolon marks a missing last name. It becomes a blank, so the full name then ends in
  // two blanks after the first name.
  Caller.UserLastName = field[2] == ";" ? " " : field[2];
  Caller.UserFullName = Caller.UserFirstName + " " + Caller.UserLastName;
  // With a comma the locked speed comes first and the connect speed second: 38400,14400 gives
  // 38400 and 14400. Without one only the connect speed is set.
  if (size_t comma = field[4].find(','); comma != std::string::npos) {
    Caller.LockedSpeed = TrimLeadingBlanks(std::string_view(field[4]).substr(0, comma));
    Caller.ConnectSpeed = TrimTrailingBlanks(std::string_view(field[4]).substr(comma + 1));
  } else {
    Caller.ConnectSpeed = field[4];
  }
  // Comes after the split, so that LOCAL anywhere in the field wins over a speed taken from it.
  if (field[4].find("LOCAL") != std::string::npos) {
    Caller.ConnectSpeed = "LOCAL";
    Caller.LocalMode = 1;
  }
  if (field[5] == "ANSI") Caller.ColourOn = -1;
  Caller.LastCallDate = field[6];
  // The logon time closes a whole line only; without it the minutes count from now.
  if (fields.blanksFound == 9) {
    Caller.LogonTimeText = std::string(RightOf(text, 5));
    Caller.LogonMinutes = MinutesOfTimeText(Caller.LogonTimeText);
  } else {
    SetLogonTimeFromClock();
  }

  // The file gives time limits, not the time left, so the minutes since logon have to be taken
  // off. LogonMinutes must therefore be set before this point.
  LocalDateTime now = Pf().clock->Now();
  int64_t elapsed = now.hour * 60 + now.minute - Caller.LogonMinutes;
  // A negative difference means midnight has passed since logon: from 23:50 to 00:10 is 10 - 1430
  // = -1420, and adding the 1440 minutes of a day gives 20.
  if (elapsed < 0) elapsed += 1440;
  int64_t allowed = LeadingNumber(field[7]);
  // A second limit counts only when the line has one; its absence is not a limit of 0.
  if (fields.blanksFound >= 8) allowed = std::min(allowed, LeadingNumber(field[8]));
  // With limits of 60 and 45 minutes and 20 used, 25 are left. The result is negative when more
  // time has passed than was allowed.
  Caller.TimeLeftAtStart = ClampToInt16(allowed - elapsed);
  Caller.LocalDisplayOn = -1;
}

// Because the lines keep their blanks, the Y/N answers, the expert mode and the sysop name are
// trimmed one by one as they are taken.
void ReadTribbsSys() {
  LocationMarker marker(kLocationTribbsSys);
  Caller.DropFileKind = DropFileKind::kTribbsSys;
  CheckDropFileExists(Caller.DropFilePath, kLocationTribbsSys);
  // Taken as read: the writer puts every kept line back with its blanks.
  LineTable line = ReadLineTable(Caller.DropFilePath, 18, LineTrim::kNone, &Caller.DropExtras);

  Caller.UserRecordNumber = Int16Of(line[1]);
  Caller.UserFullName = line[2];
  // A name of one word has no blank and leaves the first name as it was.
  if (size_t blank = line[2].find(' '); blank != std::string::npos)
    Caller.UserFirstName = line[2].substr(0, blank);
  Caller.Password = line[3];
  Caller.SecurityLevel = Int32Of(line[4]);
  Caller.ExpertMode = TrimBlanks(line[5]);
  Caller.AnsiOn = IsY(TrimBlanks(line[6])) ? -1 : 0;
  Caller.TimeLeftAtStart = Int16Of(line[7]);
  Caller.HomePhone = line[8];
  Caller.CityState = line[9];
  Caller.BirthDate = line[10];
  Caller.NodeNumber = Int16Of(line[11]);
  Caller.ComPort = Int16Of(line[12]);
  Caller.ConnectSpeed = line[13] == "0" ? "LOCAL" : line[13];
  // Needs the connect speed from the line before: a locked speed of 0 falls back to it, so 14400
  // and 0 give 14400 for both, and two zeros give LOCAL for both.
  Caller.LockedSpeed = line[14] == "0" ? Caller.ConnectSpeed : line[14];
  Caller.TriLine15 = line[15];
  Caller.ErrorCorrected = IsY(TrimBlanks(line[16])) ? -1 : 0;
  Caller.DropBbsName = line[17];
  Caller.SysopName = TrimBlanks(line[18]);

  // The file has no logon time, call count or last call date, so the session counts from now, as a
  // first call with a fixed old date.
  Caller.LocalDisplayOn = -1;
  SetLogonTimeFromClock();
  Caller.TimesOn = 1;
  Caller.LastCallDate = "01-01-80";
}
