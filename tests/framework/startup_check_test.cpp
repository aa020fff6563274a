// SPDX-License-Identifier: MIT
// driftdoor --check: what start-up would do with a node, or the reason it would stop,
// read by the door's own readers with nothing written.
#include "framework/startup_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/drop_file_lines.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

class StartupCheckTest : public SessionTest {
 protected:
  // The report joins this directory and the node number into the socket's path, as in node4.sock
  // below.
  StartupCheckTest() { system.environment["LINTEL_WATCH_DIR"] = "/run/drift"; }
  // Checks the verdict and hands back the report for the text checks. It uses EXPECT because a
  // fatal ASSERT cannot stand in a function that returns a value.
  std::string Check(const std::string& commandLine, bool expectRuns) {
    std::string report;
    EXPECT_EQ(expectRuns, CheckStartup(ParseCommandLine(commandLine), report)) << report;
    return report;
  }
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST_F(StartupCheckTest, ReportsWhatTheDoorWouldDo) {
  files.Put("DRIFT10.CFG", CrLfLines({"C:\\BBS\\DOOR.SYS", "Harbor BBS", "Sam", "Sysop"}));
  // The 2 and the 4 come back in the reports as COM2 and node 4.
  files.Put("C:\\BBS\\DOOR.SYS", Lines(JoeCallerDoorSys(2, 4)));
  const std::string before = files.Get("C:\\BBS\\DOOR.SYS");
  std::string report = Check("DRIFT10.CFG /FD", true);
  // Each line is searched for on its own, so their order is free. The closing line feed makes the
  // value exact: "node: 4" followed by more digits would not match.
  for (const char* line :
       {"family: DOOR.SYS\n", "caller: Joe Caller\n", "security level: 110\n", "minutes left: 60\n",
        "node: 4\n", "BBS name: Harbor BBS\n", "sysop: Sam Sysop\n",
        "caller's line: the standard streams (the caller on standard input and output), code page 437\n",
        "watch socket: /run/drift/node4.sock\n"})
    EXPECT_NE(std::string::npos, report.find(line)) << line << " in\n" << report;
  EXPECT_NE(std::string::npos, report.find("drop file: \"C:\\BBS\\DOOR.SYS\"")) << report;
  EXPECT_EQ(before, files.Get("C:\\BBS\\DOOR.SYS"));

  // Without "/FD" the same drop file leads to the serial device. Linux numbers these from zero, so
  // COM2 is ttyS1.
  std::string device = Check("DRIFT10.CFG", true);
  EXPECT_NE(std::string::npos, device.find("caller's line: COM2 on /dev/ttyS1")) << device;
  EXPECT_NE(std::string::npos, device.find("sysop's console: the terminal the door runs in (none when"))
      << device;
}

TEST_F(StartupCheckTest, SaysWhyTheDoorWouldStop) {
  files.Put("DRIFT10.CFG", CrLfLines({"C:\\BBS\\DOOR.SYS", "Harbor BBS", "Sam", "Sysop"}));
  // Just the first of the four lines, so reading the next one runs past the end: error 62.
  files.Put("SHORT.CFG", "C:\\BBS\\DOOR.SYS\r\n");
  // All four lines are there, so the name of the drop file is the one reason to stop.
  files.Put("ODD.CFG", CrLfLines({"C:\\BBS\\CALLER.TXT", "Harbor BBS", "Sam", "Sysop"}));
  // The last row names a complete node file, but this test never puts its DOOR.SYS, so the check
  // gets as far as the drop file. Texts without a closing line feed match just the start of a
  // longer message.
  struct Case {
    const char* commandLine;
    const char* stops;
  } cases[] = {
      {"", "stops: No Configuration file has been specified!\n"},
      {"/FD", "stops: the node configuration cannot be read: error 53"},  // as the door reads it
      {"NODE7.CFG /FD",
       "stops: the node configuration cannot be read: error 53 (File not found) at location 10"},
      {"SHORT.CFG /FD",
       "stops: the node configuration cannot be read: error 62 (Input Past End) at location 10"},
      {"ODD.CFG /FD", "stops: Configuration error! The drop file is none of USERS.SYS"},
      {"DRIFT10.CFG /FD", "stops: Error reading System File!! The drop file \"C:\\BBS\\DOOR.SYS\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    std::string report = Check(c.commandLine, false);
    EXPECT_NE(std::string::npos, report.find(c.stops)) << report;
  }
  // The reasons belong in the report alone: even a check that stops leaves both the error log and
  // the system log empty.
  EXPECT_EQ("", ErrorLog());
  EXPECT_TRUE(system.systemLog.empty());
}

}  // namespace

}  // namespace lintel
