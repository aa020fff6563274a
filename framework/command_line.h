// The door's command line. Two forms: the BBS's (a node configuration file and switches,
// taken by DoorStartup as one upper-cased text) and the long form a sysop can use without
// a node file. A line whose first argument begins with "-" is the long form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DoorOptions {
  bool longForm = false;
  bool help = false, version = false;
  std::string dropFile;                  // --dropfile: its family from the end of its name
  int16_t node = 0;                      // --node; 0: as the drop file says
  std::string bbsName;                   // --bbs-name
  std::string sysopName;                 // --sysop "FIRST LAST"
  bool local = false;                    // --local: the design's local run
  std::string localName;                 // --name
  int16_t localMinutes = 0;              // --minutes; 0: the local default
  int32_t localLevel = -1;               // --level; -1: the local default
  int handle = -1;                       // --handle: the caller's line, already open
  std::string connectHost, connectPort;  // --connect HOST:PORT
  bool telnet = false;                   // --telnet
  bool utf8 = false;                     // --charset utf-8
  int32_t inactivitySeconds = 300;       // --inactivity
  int16_t maxMinutes = 0;                // --max-minutes; 0: no cap
  std::string logPath;                   // --log
  std::string switches;  // the design's switches among the arguments ("/FD", "/5", "*7", "%IRQ%")
};

/// The long form's options into options (longForm set). Returns "" or what is wrong, for
/// a usage error. The design's form is left to DoorStartup: for it only longForm is false.
std::string ParseDoorOptions(const std::vector<std::string>& arguments, DoorOptions& options);

/// The usage text, both forms, for program.
std::string DoorUsage(const std::string& program);
