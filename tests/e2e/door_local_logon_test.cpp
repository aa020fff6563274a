// SPDX-License-Identifier: MIT
// BBS packages write a local logon into the drop file for remote telnet callers on the
// standard streams. Under "/FD" those streams are the caller's line whatever the drop file
// says: each family's local form with a caller on a pty who presses every sysop key (F5
// and a shell command among them) gets the caller's session, and nothing more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

struct LocalLogon {
  const char* family;
  std::string fileName;
  std::vector<std::string> lines;
};

std::vector<LocalLogon> LocalLogons() {
  std::vector<std::string> sfdoors = SfdoorsLines(true);
  sfdoors[4] = "0";  // speed 0: a local logon
  std::ifstream door32(fs::path(DRIFT_SOURCE_DIR) / "tests/fixtures/synchronet/DOOR32.SYS-stdio/DOOR32.SYS");
  std::vector<std::string> door32Lines;
  for (std::string text; std::getline(door32, text);) door32Lines.push_back(text);
  return {
      {"SFDOORS.DAT", "SFDOORS.DAT", sfdoors},
      {"DOOR32.SYS (as Synchronet writes it for Standard I/O)", "DOOR32.SYS", door32Lines},
      {"TRIBBS.SYS",
       "TRIBBS.SYS",
       {"57", "Ada Lovelace", "SECRET", "50", "N", "Y", "45", "217-555-1212", "Dayton, OH", "05/12/70", "2",
        "1", "0", "0", "kept", "Y", "Harbor Light", "Milo Tremaine"}},
      {"DOOR.SYS",
       "DOOR.SYS",
       {"COM0:",
        "0",
        "8",
        "1",
        "19200",
        "Y",
        "Y",
        "Y",
        "Y",
        "ADA LOVELACE",
        "Dayton, OH",
        "555-1212",
        "555-3434",
        "SECRET",
        "110",
        "12",
        "01/31/93",
        "2700",
        "45",
        "GR",
        "24",
        "N",
        "1,2,3",
        "7",
        "12/31/99",
        "42",
        "Z",
        "5",
        "6",
        "100",
        "9999",
        "04/01/60",
        "C:\\BBS\\MAIN",
        "C:\\BBS\\GEN",
        "Milo Tremaine",
        "Countess",
        "00:00",
        "Y",
        "Y",
        "N",
        "7",
        "0",
        "01/30/93",
        "10:00",
        "10:00",
        "100",
        "0",
        "500",
        "600",
        "A comment",
        "3",
        "2"}},
      {"DORINFOx.DEF",
       "DORINFO1.DEF",
       {"Harbor Light BBS", "MILO", "TREMAINE", "COM0", "0 BAUD,N,8,1", "0", "ADA", "LOVELACE", "Dayton, OH",
        "1", "30", "45", "1"}},
      {"CALLINFO.BBS",
       "CALLINFO.BBS",
       {"ADA LOVELACE",
        "5",
        "Dayton, OH",
        "30",
        "45",
        "COLOR",
        "SECRET",
        "12",
        "3",
        "0",
        "10:00 01/01/93",
        "1",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0",
        "0"}},
  };
}

// Every sysop key as a terminal sends it: arrows (time, level), F5 (shell), F10 (chat), F8
// (hang up), F9, F3, F4, F7, Home.
constexpr std::string_view kSysopKeys =
    "\x1b[A\x1b[A\x1b[C\x1b[15~\x1b[21~\x1b[19~\x1b[20~\x1bOR\x1bOS\x1b[18~\x1b[H\x1b[1~";

class DoorLocalLogonTest : public testing::Test {
 protected:
  void WriteNode(const LocalLogon& logon) {
    node_.WriteNodeConfig(logon.fileName);
    node_.Write(logon.fileName, CrLf(logon.lines));
  }
  NodeFolder node_;
};

TEST_F(DoorLocalLogonTest, StandardStreamsAreTheCallersLine) {
  std::vector<LocalLogon> logons = LocalLogons();
  // DOOR.SYS's stdio form, and CALLINFO.BBS as WWIV writes it (line 29 "1", not "COM1").
  LocalLogon stdio = logons[3];
  stdio.family = "DOOR.SYS COM0:STDIO";
  stdio.lines[0] = "COM0:STDIO";
  LocalLogon wwiv = logons[5];
  wwiv.family = "CALLINFO.BBS as WWIV writes it";
  wwiv.lines[1] = "3";  // 9600: local only through line 29
  wwiv.lines[28] = "1";
  logons.push_back(stdio);
  logons.push_back(wwiv);
  for (const LocalLogon& logon : logons) {
    SCOPED_TRACE(logon.family);
    node_.Write("DRIFT.DAT", kOldThought);
    WriteNode(logon);
    std::vector<std::string> before = node_.Lines(logon.fileName);
    PtyCall call(node_, {"DRIFT10.CFG", "/FD"}, {{"LINTEL_CONSOLE", ""}});
    Stream& caller = call.Caller();
    ASSERT_TRUE(caller.WaitFor(" \x1b[6n")) << caller.Received();
    caller.Send("\x1b[1;1R");
    ASSERT_TRUE(caller.WaitFor("Just A Thought From Old Author!")) << caller.Received();
    // Code page 437 box characters, not the local screen's UTF-8.
    EXPECT_NE(std::string::npos, caller.Received().find("\xC9\xCD\xCD")) << caller.Received();
    EXPECT_EQ(std::string::npos, caller.Received().find("\xE2\x95")) << caller.Received();
    ASSERT_TRUE(caller.WaitFor("\xBA Do You Want To leave A Thought [Y/N] \xBA"));
    caller.Send(std::string(kSysopKeys) + "y");
    ASSERT_TRUE(caller.WaitFor("Enter Line 1")) << caller.Received();
    ASSERT_TRUE(caller.WaitFor("|\x1b[0m"));
    caller.Send("hi\x1b[D\x1b[D \x1bOD\x1b[1;5Cthere\x1bn\x1bx\x7f\x7f" + std::string(kSysopKeys) + "\r");
    ASSERT_TRUE(caller.WaitFor("Enter Line 2")) << caller.Received();
    ASSERT_TRUE(caller.WaitFor("|\x1b[0m"));
    caller.Send("\x1b[15~touch OWNED\x1b[B\r");  // F5, then what a shell would run
    EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
    EXPECT_FALSE(fs::exists(node_.Path() / "OWNED")) << "a shell ran the caller's command";
    EXPECT_EQ(std::string::npos, node_.Read("DRIFT.DAT").find('['));
    EXPECT_NE(std::string::npos, node_.Read("DRIFT.DAT").find("\r\nhi there\r\ntouch OWNED\r\n"))
        << node_.Read("DRIFT.DAT");
    // Written back whole, level and time as the BBS gave them (the session took under a minute).
    std::vector<std::string> after = node_.Lines(logon.fileName);
    EXPECT_EQ(before.size(), after.size()) << node_.Read(logon.fileName);
    if (logon.fileName == "DOOR.SYS") {
      EXPECT_EQ(before[14], after[14]);  // level
    }
    fs::remove(node_.Path() / logon.fileName);
  }
}

// A hang-up in a local-logon session is the caller's: the drop file is written back.
TEST_F(DoorLocalLogonTest, HangUpWritesBack) {
  const LocalLogon logon = LocalLogons()[0];
  WriteNode(logon);
  struct stat before;
  ASSERT_EQ(0, stat((node_.Path() / logon.fileName).c_str(), &before));
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"});
  ASSERT_TRUE(call.Caller().WaitFor(" \x1b[6n"));
  call.Caller().Send("\x1b[1;1R");
  ASSERT_TRUE(call.Caller().WaitFor("Do You Want To leave A Thought"));
  call.HangUp();
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  struct stat after;
  ASSERT_EQ(0, stat((node_.Path() / logon.fileName).c_str(), &after));
  EXPECT_NE(before.st_ino, after.st_ino) << "not written back";
  EXPECT_EQ(logon.lines.size(), node_.Lines(logon.fileName).size());
}

// LINTEL_CONSOLE naming the caller's own terminal is refused: the caller's keys stay the
// caller's, and the door still serves the caller.
TEST_F(DoorLocalLogonTest, ConsoleOnTheCallersOwnLineIsRefused) {
  const LocalLogon logon = LocalLogons()[0];
  WriteNode(logon);
  std::string callerPath = "/proc/self/fd/0";
  PtyCall call(node_, {"DRIFT10.CFG", "/FD"}, {{"LINTEL_CONSOLE", callerPath}});
  Stream& caller = call.Caller();
  ASSERT_TRUE(caller.WaitFor(" \x1b[6n")) << caller.Received();
  caller.Send("\x1b[1;1R");
  ASSERT_TRUE(caller.WaitFor("Do You Want To leave A Thought"));
  // Nothing of the local screen's rendering (UTF-8 boxes, the alternate screen) reaches it.
  EXPECT_EQ(std::string::npos, caller.Received().find("\xE2\x95"));
  EXPECT_EQ(std::string::npos, caller.Received().find("\x1b[?1049h"));
  caller.Send(std::string(kSysopKeys) + "touch OWNED\rexit\rn");
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  EXPECT_FALSE(fs::exists(node_.Path() / "OWNED"));
}

}  // namespace

}  // namespace lintel
