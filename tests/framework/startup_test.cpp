// SPDX-License-Identifier: MIT
// DoorStartup's command-line rules and its DOS check, as whole runs on the fake platform.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/state.h"
#include "platform/fake_files.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

class StartupTest : public SessionTest {
 protected:
  StartupTest() { files.Put("DRIFT.DAT", CrLfLines({"Jane Doe", "one", "two"})); }
};

// LOCAL counts in either case and also after a configuration name. The remote run ends on the
// write-back error screen instead of the return to DOS, yet it leaves the error log empty as the
// local runs do.
TEST_F(StartupTest, OldDosEndsTheSessionAndOnlyALocalRunSkipsTheWriteBack) {
  struct Case {
    const char* commandLine;
    bool local;
  } cases[] = {{"LOCAL", true}, {"drift10.cfg local", true}, {"DRIFT10.CFG", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    system.dosMajor = 2;
    ScreenWatcher watch;
    screen.Attach(&watch);
    // Watched while it passes, since the screen checked after the run is the one that ends the
    // session.
    watch.Watch("This program requires the use of DOS 3.x and above!!");
    EXPECT_EQ(0, RunDoor(c.commandLine));
    EXPECT_TRUE(watch.Saw("This program requires the use of DOS 3.x and above!!"));
    EXPECT_EQ(c.local, ScreenShows("Returning you to DOS"));
    EXPECT_EQ(!c.local, ScreenShows("Error writing System File!!"));
    EXPECT_EQ("", ErrorLog());
    // The door's data file is untouched, so the session ended before the door stored anything of
    // its own.
    EXPECT_EQ(CrLfLines({"Jane Doe", "one", "two"}), files.Get("DRIFT.DAT"));
    screen.Attach(&screenWatch);
  }
}

// The digit must follow the slash or star directly: "/ 5", "/-5", "/+5" and "/.9" all give 0. At
// most two digits count, so "/123" gives 12. In "/fd /5" the number is not taken, while "/5 /FD"
// sets both; "*7 /3" gives 3.
TEST_F(StartupTest, InterruptSwitchesTakeOnlyALeadingDigit) {
  struct Case {
    const char* commandLine;
    const char* irqVariable;  // nullptr: unset
    int16_t irq;
    int16_t fossil;
  } cases[] = {
      {"LOCAL /5", nullptr, 5, 0},     {"local /fd /5", nullptr, 0, -1}, {"LOCAL /5 /FD", nullptr, 5, -1},
      {"LOCAL *7", nullptr, 7, 0},     {"LOCAL *7 /3", nullptr, 3, 0},   {"LOCAL /12", nullptr, 12, 0},
      {"LOCAL /123", nullptr, 12, 0},  {"LOCAL /-5", nullptr, 0, 0},     {"LOCAL / 5", nullptr, 0, 0},
      {"LOCAL /+5", nullptr, 0, 0},    {"LOCAL /.9", nullptr, 0, 0},     {"LOCAL /%IRQ%", "7", 7, 0},
      {"LOCAL *%irq%", "11x", 11, 0},  {"LOCAL /%IRQ%", " 9", 0, 0},     {"LOCAL /%IRQ%", "-3", 0, 0},
      {"LOCAL /%IRQ%", nullptr, 0, 0}, {"LOCAL %IRQ%", "7", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.commandLine) + " IRQ=" + (c.irqVariable ? c.irqVariable : "(unset)"));
    // The fake system keeps its environment from case to case, so a value left by an earlier one
    // would hide the unset case. The variable's text is held to the same rule as typed text: "11x"
    // gives 11, but " 9" and "-3" give 0.
    system.environment.erase("IRQ");
    if (c.irqVariable != nullptr) system.environment["IRQ"] = c.irqVariable;
    EXPECT_EQ(0, RunDoor(c.commandLine));
    EXPECT_EQ(c.irq, Session.IrqNumber);
    EXPECT_EQ(c.fossil, Session.UseFossil);
  }
}

}  // namespace

namespace {
// The files of a node, with a hang-up signal arriving while one of them is read.
class HangUpWhileReading : public FakeFiles {
 public:
  explicit HangUpWhileReading(std::string name) : name_(std::move(name)) {}
  std::unique_ptr<TextInput> OpenInput(std::string_view dosPath) override {
    // Compares the end of the path, so the test can name the file without its directory. The
    // length is checked first because the subtraction is unsigned and would wrap for a path
    // shorter than the name.
    if (dosPath.size() >= name_.size() && dosPath.substr(dosPath.size() - name_.size()) == name_)
      RaiseCarrierLost();
    // The file still opens normally after the signal, so the reader goes on with the hang-up
    // already pending.
    return FakeFiles::OpenInput(dosPath);
  }

 private:
  std::string name_;
};
}  // namespace

// A hang-up while start-up reads the drop file ends the session once it is read whole:
// USERINFO.DAT is written back as USERINFO.DAT, never as the DOOR.SYS read before it,
// and the DOOR.SYS beside it stays as the BBS wrote it.
TEST_F(StartupTest, HangUpWhileTheDropFileIsReadWritesItBackWhole) {
  // The names differ on purpose: "Door Sys Name" here and "Jane Caller" in USERINFO.DAT show which
  // record a written file was made from.
  std::vector<std::string> doorSys = {"COM1:",    "2400",          "8",    "2",     "2400",  "Y",  "N",  "N",
                                      "N",        "Door Sys Name", "Town", "555-1", "555-2", "pw", "20", "7",
                                      "02/03/93", "1800",          "30"};
  std::vector<std::string> userinfo = {
      "Jane Caller", "14400",  "line three", "line four",   "Y", "10:20 12/21/93", "line seven", "50",
      "line nine",   "3",      "4",          "line twelve", "5", "line 14",        "line 15",    "line 16",
      "100000",      "200000", "last line"};
  // DOOR.SYS is the first of the two files read, so the signal comes when the caller's record is
  // only half filled.
  HangUpWhileReading hangUp("DOOR.SYS");
  // This object has its own store, so what the fixture put into its files is not in it and the
  // data file has to be put again.
  hangUp.Put("DRIFT.DAT", CrLfLines({"Jane Doe", "one", "two"}));
  hangUp.Put("DRIFT10.CFG", CrLfLines({"C:\\BBS\\USERINFO.DAT", "Harbor BBS", "Sam", "Sysop"}));
  std::string doorSysText, userinfoText;
  for (const std::string& l : doorSys) doorSysText += l + "\r\n";
  for (const std::string& l : userinfo) userinfoText += l + "\r\n";
  hangUp.Put("C:\\BBS\\DOOR.SYS", doorSysText);
  hangUp.Put("C:\\BBS\\USERINFO.DAT", userinfoText);
  // From here on the door reads and writes through hangUp, and the checks below must ask it and
  // not the fixture's files.
  Pf().files = &hangUp;
  EXPECT_EQ(0, RunDoor("DRIFT10.CFG"));
  EXPECT_TRUE(ScreenShows("Carrier lost"));
  EXPECT_EQ(doorSysText, hangUp.Get("C:\\BBS\\DOOR.SYS"));
  std::string written = hangUp.Get("C:\\BBS\\USERINFO.DAT");
  // Position 0 means the file begins with the caller's line from USERINFO.DAT; a file written in
  // the DOOR.SYS layout would begin with the COM port.
  EXPECT_EQ(0u, written.find("Jane Caller\r\n")) << written;
  EXPECT_EQ(CrLfLines({"Jane Doe", "one", "two"}), hangUp.Get("DRIFT.DAT"));
}

}  // namespace lintel
