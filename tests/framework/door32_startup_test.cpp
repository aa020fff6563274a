// SPDX-License-Identifier: MIT
// DOOR32.SYS sessions on the fake platform: the drop file chosen by its name, the line
// it names taken over after it is read, and a handle that cannot be used.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/line_handover.h"
#include "support/session_fixture.h"

namespace lintel {

namespace {

// The configuration spells this path in lower case, so a session reaches the file only if the case
// of the name is ignored.
const char kDropPath[] = "/BBS/NODE3/DOOR32.SYS";

// Hands over the fake line, or fails with the given error as the real one does.
class FakeHandover : public LineHandover {
 public:
  // Keeps a reference and owns nothing, so the fixture's line has to outlive this object.
  explicit FakeHandover(SerialLine& line) : line_(line) {}
  // The call is recorded before any failure is thrown, so refused attempts are counted as well.
  SerialLine* TakeOver(int commType, int64_t handle) override {
    calls.emplace_back(commType, handle);
    if (failWith)
      throw RuntimeFailure(*failWith, "TakeOver", "comm handle " + std::to_string(handle),
                           "not an open socket");
    return &line_;
  }
  std::vector<std::pair<int, int64_t>> calls;
  // While this is empty the handover succeeds; a value is the error number to throw.
  std::optional<int> failWith;

 private:
  SerialLine& line_;
};

class Door32StartupTest : public SessionTest {
 protected:
  // The base class is built first, so its line already exists when the handover takes a reference
  // to it. The platform is given the address of this fixture's member.
  Door32StartupTest() : handover(line) {
    files.Put("DRIFT.DAT", CrLfLines({"Jane Doe", "one", "two"}));
    files.Put("DRIFT10.CFG", CrLfLines({"/bbs/node3/door32.sys", "Harbor BBS", "Milo", "Tremaine"}));
    Pf().handover = &handover;
  }
  void PutDoor32(const std::string& commType) {
    files.Put(kDropPath, std::string(commType) +
                             "\n9\n38400\nSynchronet 3.19c\n15\nAda Lovelace\nCountess\n50\n45\n1\n3\n");
  }
  FakeHandover handover;
};

TEST_F(Door32StartupTest, TheHandedLineCarriesTheSessionAndTheFileIsWrittenBack) {
  PutDoor32("2");
  // Input is scheduled ahead on the fake clock: the ANSI reply after one second, the answer to the
  // question after three.
  line.Arrive(1000, "\x1b[1;1R");
  line.Arrive(3000, "N");
  EXPECT_EQ(0, RunDoor("DRIFT10.CFG"));
  EXPECT_EQ((std::vector<std::pair<int, int64_t>>{{2, 9}}), handover.calls);
  EXPECT_EQ(1, line.OpenCount());
  EXPECT_NE(std::string::npos, line.Sent().find("Just A Thought From Jane Doe!"));
  EXPECT_EQ(CrLfLines({"2", "9", "38400", "Synchronet 3.19c", "15", "Ada Lovelace", "Countess", "50", "45",
                       "1", "3"}),
            files.Get(kDropPath));
  EXPECT_EQ("", ErrorLog());
}

TEST_F(Door32StartupTest, LocalCommTypeTakesNoLine) {
  PutDoor32("0");
  // With comm type 0 the answer comes from the local keyboard, and the handle in the file goes
  // unused.
  keyboard.Type(1000, "N");
  EXPECT_EQ(0, RunDoor("DRIFT10.CFG"));
  EXPECT_TRUE(handover.calls.empty());
  EXPECT_EQ(0, line.OpenCount());
  EXPECT_EQ("", line.Sent());
  EXPECT_EQ("", ErrorLog());
}

TEST_F(Door32StartupTest, AnUnusableHandleIsAnErrorOfItsOwn) {
  for (int error : {kErrorBadFileNumber, kErrorDeviceUnavailable}) {
    SCOPED_TRACE(error);
    // Emptied for each error, because the check below wants this round's entry at the very start
    // of the log.
    files.Put("LINTEL.ERR", "");
    PutDoor32("2");
    handover.failWith = error;
    // Registered before the run, so the message counts even if it is no longer on the screen at
    // the end.
    screenWatch.Watch("DOOR32.SYS: comm handle 9 is not an open socket");
    int64_t started = Now();
    EXPECT_EQ(0, RunDoor("DRIFT10.CFG"));
    EXPECT_LT(Now() - started, 10000);
    EXPECT_TRUE(screenWatch.Saw("DOOR32.SYS: comm handle 9 is not an open socket"));
    EXPECT_EQ(
        0u, ErrorLog().find("Lintel: ERROR #  " + std::to_string(error) + "  in Line 9909  ON 12-21-1993 AT"))
        << ErrorLog();
    // Guards the calls to back() below, which are undefined on an empty log.
    ASSERT_FALSE(system.systemLog.empty());
    EXPECT_NE(std::string::npos, system.systemLog.back().find(
                                     "at location 9909: TakeOver \"comm handle 9\": not an open socket"))
        << system.systemLog.back();
    EXPECT_EQ(0, line.OpenCount());
    EXPECT_EQ("", line.Sent());
    // Nothing is written back on the error's way out.
    EXPECT_EQ(std::string::npos, files.Get(kDropPath).find('\r'));
  }
}

}  // namespace

}  // namespace lintel
