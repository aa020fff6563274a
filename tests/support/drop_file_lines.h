// SPDX-License-Identifier: MIT
// Drop files that several tests share, line by line as a BBS writes them.
#pragma once

#include <string>
#include <vector>

namespace lintel {

/// The lines joined as a writer writes them: each ended by CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  // Supplies sample drop files as vectors with one element per line, and joins such a vector into
  // file text. Element i is line i + 1 of the file, so adding or removing an element moves each
  // later field to another line number. The builders return a new vector on each call, so a test
  // can change single lines before joining them without affecting another test.
  std::string text;
  // The last line gets its CR LF too, and an empty element still makes a line: {"a", ""} becomes
  // "a\r\n\r\n". An empty vector gives empty text.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// A 52-line DOOR.SYS for Joe Caller with 60 minutes left and level 110.
inline std::vector<std::string> JoeCallerDoorSys(int comPort = 1, int node = 3) {
  return {"COM" + std::to_string(comPort) + ":",
          "19200",
          "8",
          std::to_string(node),
          "38400",
          "Y",
          "N",
          "Y",
          "Y",
          "Joe Caller",
          "Springfield, il",
          "217-555-1212",
          "217-555-1313",
          "secret",
          "110",
          "42",
          "01/31/93",
          "3600",
          "60",
          "GR",
          "23",
          "Y",
          "1,2,3",
          "  2",
          "12/31/99",
          "57",
          "Z",
          "5",
          "17",
          "120",
          "2048",
          "05/12/70",
          "C:\\BBS\\MAIN",
          "C:\\BBS\\GEN",
          "Sam Sysop",
          "joe",
          "02:00",
          "Y",
          "Y",
          "Y",
          "7",
          "0",
          "01/30/93",
          "10:15",
          "21:40",
          "999",
          "2",
          "300",
          "1200",
          "regular caller",
          "11",
          "4"};
}

/// A 36-line CALLINFO.BBS for JOE CALLER on COM2, speed code 3, 45 minutes left.
inline std::vector<std::string> JoeCallerCallinfo() {
  // Each "kept" filler carries its own line number, so kept24 must stay the 24th element; a line
  // slipped in above it shows at once.
  return {"JOE CALLER",
          "3",
          "Springfield, il",
          "50",
          "45",
          "COLOR",
          "secret",
          "12",
          "7",
          "kept10",
          "10:15 12/21/93",
          "1,2",
          "3",
          "1000",
          "200",
          "77",
          "217-555-1212",
          "12/20/93 21:00",
          "N",
          "Z",
          "12/19/93",
          "15",
          "24",
          "kept24",
          "8",
          "9",
          "kept27",
          "REMOTE",
          "COM2",
          "05/12/70",
          "38400",
          "kept32",
          "V.42BIS/MNP",
          "kept34",
          "4",
          "kept36"};
}

/// A USERINFO.DAT node: the DOOR.SYS beside it, and the USERINFO.DAT itself.
inline std::vector<std::string> UserinfoNodeDoorSys() {
  // Read the pairs across: the left one is the odd line, the right one the even line. Empty
  // strings are real blank lines that hold later fields in place. The name here differs from the
  // one in JaneCallerUserinfo, so a test can tell which file a value came from.
  return {"COM1:",    "2400",
          "8",        "2",
          "2400",     "Y",
          "N",        "N",
          "N",        "Door Sys Name",
          "Town",     "555-1",
          "555-2",    "pw",
          "20",       "7",
          "02/03/93", "1800",
          "30",       "NG",
          "24",       "N",
          "1",        "1",
          "",         "9",
          "X",        "0",
          "0",        "0",
          "100",      "",
          "C:\\BBS",  "C:\\BBS\\GEN",
          "Sysop",    "alias",
          "",         "N",
          "N",        "N",
          "7",        "0",
          "02/01/93", "09:00",
          "08:00",    "10",
          "0",        "0",
          "0",        "",
          "0",        "0"};
}
inline std::vector<std::string> JaneCallerUserinfo() {
  // The numbered fillers match their positions. 100000 and 200000 do not fit in 16 bits, and the
  // spaces around the last line are part of the data.
  return {"Jane Caller",
          "14400",
          "line three",
          "line four",
          "Y",
          "10:20 12/21/93",
          "line seven",
          "50",
          "line nine",
          "3",
          "4",
          "line twelve",
          "5",
          "line 14",
          "line 15",
          "line 16",
          "100000",
          "200000",
          "  last line  "};
}

}  // namespace lintel
