// SPDX-License-Identifier: MIT
// driftdoor on the device channel: no "/FD", COM1 a pseudo-terminal named by LINTEL_COM1,
// the caller on its master; the door's own terminal, when it has one, is the sysop's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

class DoorDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    node_.WriteNodeConfig("SFDOORS.DAT");
    node_.Write("SFDOORS.DAT", CrLf(SfdoorsLines(false)));
    ASSERT_EQ(0, pipe2(errors_, O_CLOEXEC));
  }
  void TearDown() override {
    for (int fd : errors_)
      if (fd >= 0) close(fd);
  }
  // The door started on COM1 with its standard streams on `terminal` (-1: /dev/null),
  // standard error on a pipe.
  std::unique_ptr<Process> StartDoor(const PtyPair& com1, int terminal) {
    SpawnOptions options;
    options.argv = DoorArgv({"DRIFT10.CFG"});
    options.directory = node_.Path();
    options.environment = {{"LINTEL_COM1", com1.slavePath}};
    options.inputFd = options.outputFd = terminal;
    options.controllingTerminal = terminal;
    options.errorFd = errors_[1];
    auto door = std::make_unique<Process>(options);
    close(errors_[1]);
    errors_[1] = -1;
    return door;
  }
  std::string ErrorOutput() {
    Stream errors(errors_[0]);
    errors_[0] = -1;
    errors.WaitForEnd();
    return errors.Received();
  }

  NodeFolder node_;
  int errors_[2] = {-1, -1};
};

TEST_F(DoorDeviceTest, CallerOnTheSerialDeviceLeavesAThought) {
  PtyPair com1;
  ASSERT_FALSE(com1.slavePath.empty());
  std::unique_ptr<Process> door = StartDoor(com1, -1);
  Stream caller(com1.TakeMaster());
  ASSERT_TRUE(LeaveThought(caller, "Over the serial line", "at 2400 baud"));
  ASSERT_TRUE(caller.WaitFor("Thank Your For Using"));
  EXPECT_EQ("exit 0", Describe(door->WaitForExit()));
  EXPECT_EQ("", WithoutTraceLines(ErrorOutput()));
  EXPECT_EQ("Ada Lovelace\r\nOver the serial line\r\nat 2400 baud\r\n", node_.Read("DRIFT.DAT"));
  std::vector<std::string> written = node_.Lines("SFDOORS.DAT");
  ASSERT_EQ(32u, written.size());
  EXPECT_EQ("2400", written[4]);
}

// The sysop watches on the door's own terminal; the caller hangs up at the question.
TEST_F(DoorDeviceTest, HangUpOnTheDeviceShowsCarrierLostToTheSysop) {
  PtyPair com1, sysop;
  std::unique_ptr<Process> door = StartDoor(com1, sysop.slave);
  sysop.CloseSlave();
  Stream caller(com1.TakeMaster());
  Stream console(sysop.TakeMaster());
  ASSERT_TRUE(caller.WaitFor(" \x1b[6n"));
  caller.Send("\x1b[1;1R");
  ASSERT_TRUE(caller.WaitFor("\xBA Do You Want To leave A Thought [Y/N] \xBA"));
  ASSERT_TRUE(console.WaitFor("Do You Want To leave A Thought [Y/N]")) << console.Received();
  caller.Close();
  EXPECT_EQ("exit 0", Describe(door->WaitForExit()));
  EXPECT_TRUE(console.WaitFor("Carrier lost ...")) << console.Received();
  EXPECT_TRUE(console.WaitFor("Loading Harbor Light"));
  EXPECT_EQ("", WithoutTraceLines(ErrorOutput()));
  EXPECT_EQ(kOldThought, node_.Read("DRIFT.DAT"));
  EXPECT_EQ(32u, node_.Lines("SFDOORS.DAT").size());
}

// Whether the process has a descriptor open on the device.
bool HoldsDevice(pid_t pid, const std::string& device) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (fs::read_symlink(entry.path(), error) == device) return true;
  }
  return false;
}

// Polls until the door holds the device or not, as wanted; false after `seconds`.
bool AwaitDeviceHeld(pid_t pid, const std::string& device, bool held, int seconds) {
  auto until = SteadyClock::now() + std::chrono::seconds(seconds);
  while (HoldsDevice(pid, device) != held) {
    if (SteadyClock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// After 50 idle seconds the door closes the port, waits 2 seconds and opens it again. The
// BBS holds the line meanwhile (in raw mode, as BBS packages keep it), so what the caller
// types in those seconds waits on the line and must reach the answer.
TEST_F(DoorDeviceTest, IdleResetKeepsWhatTheCallerTypesMeanwhile) {
  PtyPair com1;
  termios raw = {};
  ASSERT_EQ(0, tcgetattr(com1.slave, &raw));
  cfmakeraw(&raw);
  ASSERT_EQ(0, tcsetattr(com1.slave, TCSANOW, &raw));
  std::unique_ptr<Process> door = StartDoor(com1, -1);
  Stream caller(com1.TakeMaster());
  ASSERT_TRUE(caller.WaitFor(" \x1b[6n"));
  caller.Send("\x1b[1;1R");
  ASSERT_TRUE(caller.WaitFor("\xBA Do You Want To leave A Thought [Y/N] \xBA"));
  caller.Send("y");
  ASSERT_TRUE(caller.WaitFor("Enter Line 1"));
  ASSERT_TRUE(caller.WaitFor("|\x1b[0m"));
  caller.Send("before ");
  ASSERT_TRUE(caller.WaitFor(" \x1b[0m"));
  ASSERT_TRUE(AwaitDeviceHeld(door->Pid(), com1.slavePath, false, 70)) << "no idle reset";
  caller.Send("during ");
  ASSERT_TRUE(AwaitDeviceHeld(door->Pid(), com1.slavePath, true, 10)) << "the port was not reopened";
  caller.Send("after\r");
  ASSERT_TRUE(caller.WaitFor("Enter Line 2")) << caller.Received();
  caller.Send("\r");
  ASSERT_TRUE(caller.WaitFor("Thank Your For Using"));
  EXPECT_EQ("exit 0", Describe(door->WaitForExit()));
  EXPECT_EQ("Ada Lovelace\r\nbefore during after\r\n==============================\r\n",
            node_.Read("DRIFT.DAT"));
}

}  // namespace

}  // namespace lintel
