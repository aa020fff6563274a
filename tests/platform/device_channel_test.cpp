// SPDX-License-Identifier: MIT
// The device channel on a pseudo-terminal named by LINTEL_COM1: the test holds the
// master (the caller's side) and a slave descriptor of its own to look at the settings.
#include "platform/device_channel.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <map>

#include "platform/failure.h"
#include "platform/hangup_signals.h"
#include "platform/steps.h"
#include "tests/platform/line_test_support.h"

namespace lintel {

using namespace line_test;

namespace {
class DeviceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHangupSignals();
    ClearHangupSignalled();
    ClearCarrierLost();
    ASSERT_EQ(0, openpty(&master_, &slave_, nullptr, nullptr, nullptr));
    environment_["LINTEL_COM1"] = ttyname(slave_);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    ClearCarrierLost();
  }

  DeviceChannel::GetEnvFunction Env() {
    return [this](std::string_view name) -> std::optional<std::string> {
      auto found = environment_.find(std::string(name));
      if (found == environment_.end()) return std::nullopt;
      return found->second;
    };
  }
  static void Open(DeviceChannel& line, int port = 1) {
    uint16_t word = 0;
    line.Open(port, word, 0, 0, 0, 3, false);
  }
  termios Mode() const {
    termios mode;
    tcgetattr(slave_, &mode);
    return mode;
  }

  int master_ = -1, slave_ = -1;
  std::map<std::string, std::string> environment_;
};
}  // namespace

TEST_F(DeviceChannelTest, NamesTheDeviceOfAPort) {
  DeviceChannel line(Env());
  EXPECT_EQ(ttyname(slave_), line.DevicePath(1));
  EXPECT_EQ("/dev/ttyS2", line.DevicePath(3));
  environment_["LINTEL_COM3"] = "";
  EXPECT_EQ("/dev/ttyS2", line.DevicePath(3));
}

TEST_F(DeviceChannelTest, OpensRawWithTheBbsSpeedAndFormatAndNoHangupOnClose) {
  termios set = Mode();
  cfsetispeed(&set, B9600);
  cfsetospeed(&set, B9600);
  set.c_cflag |= HUPCL | CSTOPB;
  ASSERT_EQ(0, tcsetattr(slave_, TCSANOW, &set));
  set = Mode();  // a pseudo-terminal keeps only the settings it has
  DeviceChannel line(Env());
  Open(line);
  termios raw = Mode();
  EXPECT_EQ(0u, raw.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(0u, raw.c_oflag & OPOST);
  EXPECT_EQ(0u, raw.c_iflag & ICRNL);
  EXPECT_EQ(unsigned{IXON | IXOFF}, raw.c_iflag & (IXON | IXOFF));
  EXPECT_NE(0u, raw.c_cflag & CRTSCTS);
  EXPECT_EQ(0u, raw.c_cflag & HUPCL);
  const tcflag_t format = CSIZE | PARENB | PARODD | CSTOPB;
  EXPECT_EQ(set.c_cflag & format, raw.c_cflag & format);
  EXPECT_EQ(B9600, cfgetospeed(&raw));
  EXPECT_EQ(B9600, cfgetispeed(&raw));
  line.Close();  // the idle reset: the line stays as the door set it
  termios closed = Mode();
  EXPECT_EQ(raw.c_lflag, closed.c_lflag);
  EXPECT_EQ(raw.c_iflag, closed.c_iflag);
  EXPECT_EQ(raw.c_oflag, closed.c_oflag);
  line.Restore();  // the session's end
  termios after = Mode();
  EXPECT_EQ(set.c_lflag, after.c_lflag);
  EXPECT_EQ(set.c_iflag, after.c_iflag);
  EXPECT_EQ(0u, after.c_cflag & HUPCL);
  EXPECT_EQ(B9600, cfgetospeed(&after));
}

TEST_F(DeviceChannelTest, CarriesBytesBothWaysAcrossACloseAndReopen) {
  std::string bytes;  // every value but XON and XOFF, which the line's flow control takes
  for (char c : AllByteValues()) {
    if (c != '\x11' && c != '\x13') bytes += c;
  }
  DeviceChannel line(Env());
  Open(line);
  WriteToPeer(master_, bytes);
  EXPECT_EQ(bytes, TakeFromLine(line, bytes.size()));
  line.Send(bytes);
  EXPECT_EQ(bytes, ReadFromPeer(master_, bytes.size()));

  line.Close();  // the idle reset
  EXPECT_FALSE(line.IsOpen());
  Open(line);
  EXPECT_FALSE(line.CarrierLost());
  WriteToPeer(master_, "still here");
  EXPECT_EQ("still here", TakeFromLine(line, 10));
  line.Send("so am I");
  EXPECT_EQ("so am I", ReadFromPeer(master_, 7));
}

// While the idle reset has the line closed the caller types on: the kernel must neither
// echo it nor turn the Enter into a line feed, and nothing may wait for a line end. The
// door holds the only descriptor of the device, as with a modem nobody else opens.
TEST_F(DeviceChannelTest, IdleResetKeepsTheLineRawWhileClosed) {
  close(slave_);
  slave_ = -1;
  auto mode = [this] {  // a master reports its slave's modes
    termios now;
    tcgetattr(master_, &now);
    return now;
  };
  termios before = mode();
  {
    DeviceChannel line(Env());
    Open(line);
    termios raw = mode();
    line.Close();
    WriteToPeer(master_, "hello world\rtwo");
    termios closed = mode();
    EXPECT_EQ(raw.c_lflag, closed.c_lflag);
    EXPECT_EQ(raw.c_iflag, closed.c_iflag);
    Open(line);
    EXPECT_EQ(raw.c_lflag, mode().c_lflag);
    EXPECT_EQ("hello world\rtwo", TakeFromLine(line, 15));
    EXPECT_TRUE(PeerHasNothing(master_)) << ReadFromPeer(master_, 64);
    line.Close();
  }  // the session's end, with the device closed: its own modes come back
  termios after = mode();
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_oflag, after.c_oflag);
}

// A door that dies while the idle reset has the device closed still puts its modes back.
TEST_F(DeviceChannelTest, FatalSignalWhileClosedRestoresTheDevice) {
  termios before = Mode();
  pid_t pid = fork();
  if (pid == 0) {
    static DeviceChannel line(Env());
    Open(line);
    line.Close();
    abort();
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(SIGABRT, WTERMSIG(status));
  termios after = Mode();
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_oflag, after.c_oflag);
}

TEST_F(DeviceChannelTest, MasterHangingUpIsCarrierLoss) {
  DeviceChannel line(Env());
  Open(line);
  line.WatchCarrier(true);
  EXPECT_FALSE(line.CarrierLost());
  close(master_);
  master_ = -1;
  EXPECT_TRUE(WaitForCarrierLoss(line));
  EXPECT_TRUE(CarrierLostRaised());
  line.Send("nobody");  // discarded at once
  line.Close();
  EXPECT_TRUE(line.CarrierLost());
}

TEST_F(DeviceChannelTest, PurgeDropsWhatCame) {
  DeviceChannel line(Env());
  Open(line);
  WriteToPeer(master_, "junk");
  EXPECT_EQ("j", TakeFromLine(line, 1));
  line.Purge();
  EXPECT_FALSE(line.ByteWaiting());
  WriteToPeer(master_, "k");
  EXPECT_EQ("k", TakeFromLine(line, 1));
}

TEST_F(DeviceChannelTest, UnavailablePortsAndDevicesFailWith68) {
  environment_["LINTEL_COM2"] = "/nonexistent/ttyX";
  environment_["LINTEL_COM4"] = "/dev/null";
  const struct {
    int port;
    const char* path;
  } cases[] = {{0, "COM0"}, {16, "COM16"}, {2, "/nonexistent/ttyX"}, {4, "/dev/null"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    DeviceChannel line(Env());
    try {
      Open(line, c.port);
      ADD_FAILURE() << "opened";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(kErrorDeviceUnavailable, failure.errorNumber());
      EXPECT_EQ(c.path, failure.path());
      EXPECT_FALSE(failure.reason().empty());
    }
    EXPECT_FALSE(line.IsOpen());
  }
}

}  // namespace lintel
