// SPDX-License-Identifier: MIT
// A drop file that says "local" under "/FD": BBS packages write one for remote telnet
// callers on the standard streams, so the session is the caller's, as any remote one:
// the ANSI request, code page 437 screens, the caller's keys in the answers and never
// at the sysop console, and the drop file written back as its writer writes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropfiles/caller_record.h"
#include "support/drop_file_lines.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

std::string Lines(std::vector<std::string> lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

template <typename Edit>
std::vector<std::string> With(std::vector<std::string> lines, Edit edit) {
  edit(lines);
  return lines;
}

struct LocalForm {
  const char* name;
  const char* dropFile;
  std::string content;
};

std::vector<LocalForm> LocalForms() {
  return {
      {"DOOR.SYS COM0:", "C:\\BBS\\DOOR.SYS",
       Lines(With(JoeCallerDoorSys(), [](auto& l) { l[0] = "COM0:"; }))},
      {"DOOR.SYS COM0:STDIO", "C:\\BBS\\DOOR.SYS",
       Lines(With(JoeCallerDoorSys(), [](auto& l) { l[0] = "COM0:STDIO"; }))},
      {"DOOR32.SYS type 0, handle -1", "/sbbs/node1/DOOR32.SYS",
       Lines({"0", "-1", "38400", "Synchronet BBS for Linux  Version 3.22a", "2", "Alice Caller",
              "Alice Caller", "50", "236", "1", "1"},
             "\n")},
      {"CALLINFO.BBS as WWIV writes it", "C:\\WC\\CALLINFO.BBS",
       Lines(With(JoeCallerCallinfo(), [](auto& l) { l[28] = "1"; }))},
      {"SFDOORS.DAT speed 0", "C:\\SF\\SFDOORS.DAT",
       Lines({"57",     "JOE CALLER", "SECRET", "JOE",    "0",     "2",      "45",           "1234",
              "kept9",  "true",       "50",     "3",      "4",     "60",     "34500",        "-7",
              "kept17", "kept18",     "kept19", "kept20", "FALSE", "kept22", "kept23",       "3",
              "99",     "2",          "1000",   "100",    "300",   "400",    "217-555-1212", "Springfield",
              "last"})},
      {"DORINFO1.DEF COM0", "C:\\RA\\DORINFO1.DEF",
       Lines({"Harbor BBS", "Sam", "Sysop", "COM0", "0 BAUD,N,8,1", "0", "JOE", "CALLER", "Springfield, il",
              "1", "10", "25", "-1"})},
      {"CHAIN.TXT local", "/bbs/temp1/chain.txt",
       Lines({"12",         "joe",       "Joe Caller",   "",           "25",      "M",  "1234.50",
              "12/20/93",   "80",        "25",           "50",         "0",       "0",  "1",
              "1",          "3599.00",   "/bbs/gfiles/", "/bbs/data/", "log.txt", "KB", "1",
              "Harbor BBS", "Sam Sysop", "37800",        "0",          "0",       "0",  "0",
              "0"},
             "\n")},
      {"TRIBBS.SYS local", "/tribbs/node1/TRIBBS.SYS",
       Lines({"57", "Joe Caller", "SECRET", "50", "N", "Y", "45", "217-555-1212", "Springfield, il",
              "05/12/70", "2", "1", "0", "0", "kept", "Y", "Harbor BBS", "Sam Sysop"})},
  };
}

class LocalLogonTest : public SessionTest {
 protected:
  ~LocalLogonTest() override { Pf().callerOnStandardStreams = false; }
  // One session from the drop file; returns the file as the session end left it.
  std::string Run(const LocalForm& form, bool standardStreams) {
    files.Put("DRIFT.DAT", CrLfLines({"Jane Doe", "one", "two"}));
    files.Put("DRIFT10.CFG", CrLfLines({form.dropFile, "Harbor BBS", "Sam", "Sysop"}));
    files.Put(form.dropFile, form.content);
    Pf().callerOnStandardStreams = standardStreams;
    line.ClearSent();
    SetTime(10, 31, 0);  // both sessions start on the same minute
    EXPECT_EQ(0, RunDoor(standardStreams ? "DRIFT10.CFG /FD" : "DRIFT10.CFG"));
    return files.Get(form.dropFile);
  }
};

TEST_F(LocalLogonTest, UnderFdTheStandardStreamsAreTheCallersLine) {
  // Every sysop key as a terminal sends it: arrows (time, level), F5 (shell), F10 (chat),
  // F8 (hang up), F9, F3, F4, F7, Home; then a thought with arrows in it. (Alt-N and Alt-X
  // come as ESC and a letter: the letter is the caller's, the ESC ignored.)
  const std::string sysopKeys =
      "\x1b[A\x1b[A\x1b[C\x1b[B\x1b[D\x1b[15~\x1b[21~\x1b[19~\x1b[20~\x1bOR\x1bOS\x1b[18~\x1b[H\x1b[1~";
  for (const LocalForm& form : LocalForms()) {
    SCOPED_TRACE(form.name);
    // The same file and answers at the same times in a session without "/FD" (the sysop at
    // the node): the written-back bytes to match.
    keyboard.Type(Now() + 2600, "y");
    keyboard.Type(Now() + 4000, "hi there\r");
    keyboard.Type(Now() + 5000, "two\r");
    std::string asALocalSessionWritesIt = Run(form, false);
    line.Arrive(Now() + 300, "\x1b[1;1R");
    line.Arrive(Now() + 2500, sysopKeys);
    line.Arrive(Now() + 2600, "y");
    line.Arrive(Now() + 4000, "hi \x1b[D\x1b[D\x1bOAthere" + sysopKeys + "\r");
    line.Arrive(Now() + 5000, "two\x1b[C\r");
    std::string written = Run(form, true);

    EXPECT_EQ(0, Caller.LocalMode);
    EXPECT_EQ(0, system.shellRuns);
    EXPECT_EQ(0, line.Sent().rfind(" \x1b[6n", 0)) << "no ANSI request first";
    EXPECT_NE(std::string::npos, line.Sent().find("\xc9\xcd\xcd")) << "code page 437 box";
    EXPECT_EQ(CrLfLines({Caller.UserFullName, "hi there", "two"}), files.Get("DRIFT.DAT"));
    EXPECT_EQ(0, Caller.SysopTimeAdjust);
    EXPECT_EQ(asALocalSessionWritesIt, written);
    EXPECT_EQ("", ErrorLog());
  }
}

}  // namespace

}  // namespace lintel
