// SPDX-License-Identifier: MIT
// The long form of the command line (a node without a node file, a named local trial)
// and the activity log, on the fake platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "platform/command_line.h"
#include "support/drop_file_lines.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

// The fake clock counts in milliseconds, so 3 * kSecond in a script of keys means three seconds.
constexpr int64_t kSecond = 1000;
std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// An extended key arrives as two bytes, a zero and then the scan code. The strings are built from
// brace lists because a plain literal starting with a zero byte would be taken as empty.
const std::string kUp{'\0', 0x48}, kRight{'\0', 0x4D}, kF10{'\0', 0x44};

// Every row goes through ParseLongForm alone, with no session behind it. Errors are compared word
// for word, so changing a message means changing its row. The "--version --bogus" row shows that a
// request for the version does not hide a bad option after it.
TEST(DoorOptionsTest, ParsesOrGivesAUsageError) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;  // "" for a line that parses
  } cases[] = {
      {{"--dropfile", "/bbs/node3/DOOR.SYS", "--node", "3", "/FD"}, ""},
      {{"--local", "--name", "Ada Quill", "--minutes=30", "--level", "20"}, ""},
      {{"--dropfile=DOOR32.SYS", "--handle", "5", "--telnet", "--charset", "UTF-8"}, ""},
      {{"--dropfile", "DOOR.SYS", "--connect", "[::1]:2323", "--inactivity", "60", "--max-minutes", "5"}, ""},
      {{"-h"}, ""},
      {{"--version", "--bogus"}, "unknown option --bogus"},
      {{"--dropfile"}, "--dropfile wants a value"},
      {{"--node", "0", "--dropfile", "DOOR.SYS"}, "--node wants a number from 1 to 32767, not \"0\""},
      {{"--node", "3x", "--dropfile", "DOOR.SYS"}, "--node wants a number from 1 to 32767, not \"3x\""},
      {{"--local", "--dropfile", "DOOR.SYS"}, "--local and --dropfile exclude each other"},
      {{"--dropfile", "DOOR.SYS", "--name", "Ada"},
       "--name, --minutes and --level belong to a local run (--local)"},
      {{"--node", "3"}, "name a drop file (--dropfile PATH) or run locally (--local)"},
      {{"--local", "--handle", "0"}, "a local run (--local) has no caller's line: no --handle or --connect"},
      {{"--dropfile", "DOOR.SYS", "--handle", "4", "--connect", "bbs:23"},
       "--handle and --connect exclude each other"},
      {{"--dropfile", "DOOR.SYS", "--connect", "bbs"}, "--connect wants HOST:PORT, not \"bbs\""},
      {{"--dropfile", "DOOR.SYS", "--connect", "bbs:99999"},
       "--connect wants a port from 1 to 65535, not \"99999\""},
      {{"--dropfile", "DOOR.SYS", "--charset", "latin1"}, "--charset wants utf-8 or cp437, not \"latin1\""},
      {{"--dropfile", "DOOR.SYS", "--telnet=yes"}, "--telnet takes no value"},
      {{"--dropfile", "DOOR.SYS", "LOCAL"}, "unexpected argument \"LOCAL\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    CommandLine command = ParseLongForm(c.arguments);
    EXPECT_EQ(c.error, command.usageError);
    // Message and request must agree both ways: a row with "" may not end as kUsageError, and a
    // row with a message must.
    EXPECT_EQ(*c.error == '\0', command.request != CommandLine::Request::kUsageError);
  }
  // One accepted line that mixes slash switches with long options, to look at the parsed values
  // rather than just the absence of an error.
  CommandLine command = ParseLongForm({"--dropfile", "x/DOOR.SYS", "--node", "3", "/5", "/FD", "--sysop",
                                       "Milo Tremaine", "--connect", "[::1]:2323", "--log", "a.log"});
  // Stops here on a failed parse, as the fields below would then mean nothing.
  ASSERT_EQ("", command.usageError);
  const DoorOptions& options = command.options;
  // The slash switches are gathered in their order, joined by one blank, while the long options
  // around them go to their own fields.
  EXPECT_EQ("/5 /FD", options.switches);
  EXPECT_EQ(5, command.irqNumber);  // the switches as the BBS's form takes them
  EXPECT_EQ(3, options.node);
  // The brackets only keep the colons of the IPv6 address apart from the one before the port:
  // "[::1]:2323" gives "::1" and "2323". The port stays text.
  EXPECT_EQ("::1", options.connectHost);
  EXPECT_EQ("2323", options.connectPort);
  // No --inactivity was given, so this is the default in seconds.
  EXPECT_EQ(300, options.inactivitySeconds);
  // The connection is the caller's line: reached through the driver, not the standard streams.
  EXPECT_TRUE(command.useFossil);
  // "/FD" is among the switches of this same line, so --connect wins over it.
  EXPECT_FALSE(command.CallerOnStandardStreams());
  // The form a BBS uses, a node file and switches without any dashed option, must not be taken for
  // the long form. The count of 3 includes the program name.
  const char* bbs[] = {"driftdoor", "DRIFT10.CFG", "/FD"};
  EXPECT_FALSE(ParseCommandLine(3, bbs).longForm);
  EXPECT_EQ(CommandLine::Request::kHelp, ParseLongForm({"-?"}).request);
}

class LongFormTest : public SessionTest {
 protected:
  // Seeds an earlier caller's thought, so that a test can tell a replaced record from an untouched
  // one.
  LongFormTest() { files.Put("DRIFT.DAT", CrLfLines({"Jane Doe", "Old line one", "Old line two"})); }
  // Splits at each CR LF and drops whatever follows the last one: "a\r\nb\r\n" gives "a" and "b"
  // with no empty third entry. A log line lacking its line end would be missing from the result.
  std::vector<std::string> Log(const std::string& name) const {
    std::vector<std::string> lines;
    std::string text = files.Get(name);
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    return lines;
  }
};

// A node with no node file: the drop file named on the command line, read and written back.
TEST_F(LongFormTest, DropFileNodeRunsWithoutANodeFile) {
  files.Put("C:\\BBS\\DOOR.SYS", CrLf(JoeCallerDoorSys(1, 7)));
  // The terminal's cursor position report, which answers the ANSI request sent at the start of a
  // remote session.
  line.Arrive(100, "\x1b[1;1R");
  line.Arrive(3 * kSecond, "n");
  // The path is in lower case though the file was stored in upper case, so the run also depends on
  // names being found without regard to case.
  EXPECT_EQ(0, RunDoorWithOptions({"--dropfile", "c:\\bbs\\door.sys", "--node", "3", "--bbs-name",
                                   "Harbor Light", "--log", "DOOR.LOG", "/FD"}));
  EXPECT_TRUE(line.LastFossil());
  // The drop file was built with node 7; --node takes precedence over it.
  EXPECT_EQ(3, Caller.NodeNumber);
  EXPECT_EQ("Harbor Light", Caller.BbsName);
  EXPECT_NE(CrLf(JoeCallerDoorSys(1, 7)), files.Get("C:\\BBS\\DOOR.SYS"));  // written back
  EXPECT_EQ("", ErrorLog());
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces. The "n" at three seconds ends the run, hence 10:31:03 and 0 whole minutes.
  EXPECT_EQ((std::vector<std::string>{
                "1993-12-21 10:31:00 node 3 HARBORBELL: entered: Joe Caller, level 110, 60 minutes left",
                "1993-12-21 10:31:03 node 3 HARBORBELL: left after 0 minutes"}),
            Log("DOOR.LOG"));
}

// A named local trial: the thought stored by that name, each sysop event logged.
TEST_F(LongFormTest, LocalTrialLogsEveryEvent) {
  // Up adds five minutes (30 to 35 in the log) and Right raises the level by one (20 to 21).
  keyboard.Press(1 * kSecond, kUp);
  keyboard.Press(1 * kSecond + 1, kRight);
  keyboard.Press(2 * kSecond, kF10);
  // Escape ends the chat that F10 opened; the answers below are timed after it so that they reach
  // the door's questions.
  keyboard.Press(3 * kSecond, "\x1b");
  keyboard.Press(4 * kSecond, "\r");  // the pause after the chat
  keyboard.Type(5 * kSecond, "y");
  keyboard.Type(6 * kSecond, "Hello\r");
  keyboard.Type(7 * kSecond, "World\r");
  EXPECT_EQ(0, RunDoorWithOptions({"--local", "--name", "Ada Quill", "--minutes", "30", "--level", "20",
                                   "--log", "ACT.LOG"}));
  // The whole file is compared, so the seeded record of Jane Doe must be gone.
  EXPECT_EQ(CrLfLines({"Ada Quill", "Hello", "World"}), files.Get("DRIFT.DAT"));
  std::vector<std::string> log = Log("ACT.LOG");
  std::vector<std::string> events;
  // Only the length of the sample stamp counts, 20 characters; the times differ from line to line
  // and are left out of the comparison.
  for (const std::string& line : log)
    events.push_back(line.substr(std::string("1993-12-21 10:31:00 ").size()));
  EXPECT_EQ(
      (std::vector<std::string>{
          "node 1 HARBORBELL: entered: Ada Quill, level 20, 30 minutes left, local run",
          "node 1 HARBORBELL: time changed by the sysop: 35 minutes left",
          "node 1 HARBORBELL: level changed by the sysop: 21", "node 1 HARBORBELL: sysop chat begun",
          "node 1 HARBORBELL: sysop chat ended after 0 minutes", "node 1 HARBORBELL: left after 0 minutes"}),
      events);
}

// The watchdogs the long form sets, each logged; LINTEL_LOG names the log when --log does not.
TEST_F(LongFormTest, InactivityAndMaxMinutesEndTheSession) {
  // No key is scripted in either row, so the watchdog alone can end the run. The bounds leave some
  // slack: 70 seconds for a limit of 60, and 160 for one of 120.
  struct Case {
    std::vector<std::string> arguments;
    const char* shown;
    const char* event;
    int64_t endsBefore;
  } cases[] = {
      {{"--local", "--inactivity", "60"},
       "Keyboard timeout after 1.0 minutes",
       "keyboard timeout",
       70 * kSecond},
      {{"--local", "--max-minutes", "2"}, "Sorry, but your time has expired!", "time expired", 160 * kSecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // Emptied for each row, otherwise the second run would append to the first one's lines and the
    // count of three below would fail.
    files.Put("ENV.LOG", "");
    system.environment["LINTEL_LOG"] = "ENV.LOG";
    screenWatch.Watch(c.shown);
    // The clock runs on from one row to the next, so the length is measured from here.
    int64_t start = Now();
    EXPECT_EQ(0, RunDoorWithOptions(c.arguments));
    EXPECT_LT(Now() - start, c.endsBefore);
    EXPECT_TRUE(screenWatch.Saw(c.shown));
    std::vector<std::string> log = Log("ENV.LOG");
    // Entry, the watchdog's event and the leaving line; the check also guards the access to
    // log[1].
    ASSERT_EQ(3u, log.size());
    EXPECT_NE(std::string::npos, log[1].find(std::string("HARBORBELL: ") + c.event)) << log[1];
  }
}

TEST_F(LongFormTest, CarrierLossIsLoggedAndTheLogIsOffByDefault) {
  files.Put("C:\\BBS\\DOOR.SYS", CrLf(JoeCallerDoorSys()));
  line.Arrive(100, "\x1b[1;1R");
  line.DropCarrierAt(4 * kSecond);
  EXPECT_EQ(0, RunDoorWithOptions({"--dropfile", "C:\\BBS\\DOOR.SYS", "--log", "DOOR.LOG"}));
  std::vector<std::string> log = Log("DOOR.LOG");
  ASSERT_EQ(3u, log.size()) << testing::PrintToString(log);
  // No --node is given here, so the 3 comes from the drop file.
  EXPECT_TRUE(log[1].ends_with("node 3 HARBORBELL: carrier lost")) << log[1];
  EXPECT_TRUE(log[2].ends_with("left after 0 minutes")) << log[2];

  // The second session continues on the same clock, so its events are set relative to Now().
  line.Arrive(Now() + 100, "\x1b[1;1R");
  line.DropCarrierAt(Now() + 4 * kSecond);
  // Neither --log nor LINTEL_LOG is set for this run.
  EXPECT_EQ(0, RunDoorWithOptions({"--dropfile", "C:\\BBS\\DOOR.SYS"}));
  EXPECT_EQ(log, Log("DOOR.LOG"));  // nothing more
}

}  // namespace

}  // namespace lintel
