// SPDX-License-Identifier: MIT
// The handover of a line the BBS left open, on real descriptors: a socket with telnet
// decoding, a pseudo-terminal as the serial device, and handles that cannot be used.
#include "platform/line_handover.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

#include "platform/driver_channel.h"
#include "platform/failure.h"
#include "platform/fake_platform.h"
#include "platform/hangup_signals.h"
#include "platform/poll_waiter.h"
#include "platform/steps.h"
#include "tests/platform/line_test_support.h"

namespace lintel {

using namespace line_test;
using namespace std::string_literals;

namespace {
// Runs PosixLineHandover against real kernel objects. A test builds a Descriptors set, passes one
// number and a comm type to TakeOver (2 for telnet sockets, 1 for serial devices), opens the line
// it gets and then plays the caller through the other end of the pair. Handles that do not fit the
// type must raise RuntimeFailure with the right error number, or give the standard streams' line
// when that may step in. The fixture supplies the waiter the lines share and resets the hang-up
// state around them.
class LineHandoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flags live outside the fixture and outlast a test, so whatever an earlier test in this
    // process raised is cleared before a line is made.
    InstallHangupSignals();
    ClearHangupSignalled();
    ClearCarrierLost();
  }
  // The second parameter is a non-const reference, so a named variable has to be passed; what the
  // line leaves in it is not looked at.
  static void Open(SerialLine& line) {
    uint16_t word = 0;
    line.Open(0, word, 0, 0, 0, 3, false);
  }
  FakeClock clock_{{1993, 12, 21, 10, 31, 5, 0}};
  // Declared after clock_ because it is built from it, and members are initialised in order of
  // declaration.
  PollWaiter waiter_{clock_, nullptr, nullptr};
};

// Opens one object of each kind a handle may turn out to be, so that each row of the tests can
// pick a suitable or unsuitable one.
struct Descriptors {
  Descriptors() {
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, socket);
    socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, datagram);
    pipe2(pipe, O_CLOEXEC);
    file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    openpty(&master, &slave, nullptr, nullptr, nullptr);
    closed = dup(file);
    close(closed);
    listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);  // no peer, as a listening socket
    listen(listening, 1);
  }
  ~Descriptors() {
    for (int fd :
         {socket[0], socket[1], datagram[0], datagram[1], pipe[0], pipe[1], file, master, slave, listening})
      close(fd);
  }
  int socket[2], datagram[2], pipe[2], file, master, slave, closed, listening;
};
}  // namespace

TEST_F(LineHandoverTest, ATelnetSocketIsTheLineWithTelnetDecoding) {
  Descriptors fds;
  // No standard streams to fall back on, and no UTF-8 output: the last argument is what
  // AUtf8CallerStaysUtf8OnTheHandedLine turns on.
  PosixLineHandover handover(nullptr, waiter_, false);
  SerialLine* line = handover.TakeOver(2, fds.socket[0]);
  ASSERT_NE(nullptr, line);
  Open(*line);
  // Open itself sends these two three-byte telnet commands. Reading exactly six bytes also keeps
  // them out of the later reads.
  EXPECT_EQ("\xff\xfb\x01\xff\xfb\x03", ReadFromPeer(fds.socket[1], 6));
  // Seven bytes go out and three must arrive: FF FD 01 is a telnet command and vanishes, and the
  // NUL after CR is telnet padding. The s suffix keeps that NUL in the string, and the split
  // literal stops the hex escape from swallowing the b.
  WriteToPeer(fds.socket[1],
              "a\xff\xfd\x01"
              "b\r\0"s);
  EXPECT_EQ("ab\r", TakeFromLine(*line, 3));
  line->Send("\xff");
  EXPECT_EQ("\xff\xff", ReadFromPeer(fds.socket[1], 2));
  close(fds.socket[1]);
  // The slot is set to -1 so that the destructor does not close the same number again, which by
  // then might belong to something else.
  fds.socket[1] = -1;
  EXPECT_TRUE(WaitForCarrierLoss(*line));
  EXPECT_GE(fcntl(fds.socket[0], F_GETFD), 0) << "the BBS's descriptor stays open";
}

TEST_F(LineHandoverTest, ASerialHandleIsTheDeviceChannelOnThatDescriptor) {
  Descriptors fds;
  termios before;
  ASSERT_EQ(0, tcgetattr(fds.slave, &before));
  PosixLineHandover handover(nullptr, waiter_, false);
  SerialLine* line = handover.TakeOver(1, fds.slave);
  ASSERT_NE(nullptr, line);
  Open(*line);
  termios raw;
  ASSERT_EQ(0, tcgetattr(fds.slave, &raw));
  EXPECT_EQ(0u, raw.c_lflag & (ICANON | ECHO));
  // With HUPCL set, the last close of the terminal would drop the modem lines and so hang up the
  // caller.
  EXPECT_EQ(0u, raw.c_cflag & HUPCL);
  EXPECT_EQ(cfgetospeed(&before), cfgetospeed(&raw));
  WriteToPeer(fds.master, "hi");
  EXPECT_EQ("hi", TakeFromLine(*line, 2));
  line->Close();  // the idle reset: the descriptor stays, and the reopen works on it
  EXPECT_GE(fcntl(fds.slave, F_GETFD), 0);
  Open(*line);
  line->Send("ok");
  EXPECT_EQ("ok", ReadFromPeer(fds.master, 2));
}

TEST_F(LineHandoverTest, UnusableHandles) {
  Descriptors fds;
  DriverChannel standard(fds.pipe[0], fds.pipe[1], false);
  struct Case {
    const char* name;
    int commType;
    // Wider than a descriptor, so that a row can hold a number no int can: 1 << 40 cut to 32 bits
    // would be 0, a plausible descriptor.
    int64_t handle;
    bool standardStreamsRun;
    std::optional<int> error;  // none: the standard streams' line
  };
  const Case cases[] = {
      {"telnet, -1", 2, -1, false, kErrorBadFileNumber},
      {"telnet, closed", 2, fds.closed, false, kErrorBadFileNumber},
      {"telnet, a pipe", 2, fds.pipe[0], false, kErrorBadFileNumber},
      {"telnet, a file", 2, fds.file, false, kErrorBadFileNumber},
      {"telnet, a terminal", 2, fds.slave, false, kErrorBadFileNumber},
      {"telnet, a datagram socket", 2, fds.datagram[0], false, kErrorBadFileNumber},
      {"telnet, a listening socket (the door's own watch point)", 2, fds.listening, false,
       kErrorBadFileNumber},
      {"telnet, beyond int", 2, int64_t{1} << 40, false, kErrorBadFileNumber},
      {"serial, -1", 1, -1, false, kErrorBadFileNumber},
      {"serial, a socket", 1, fds.socket[0], false, kErrorBadFileNumber},
      {"serial, a pipe", 1, fds.pipe[0], false, kErrorBadFileNumber},
      {"serial, -1 with /FD", 1, -1, true, kErrorBadFileNumber},
      {"comm type 3", 3, fds.socket[0], false, kErrorDeviceUnavailable},
      {"telnet, -1 with /FD", 2, -1, true, std::nullopt},
      {"telnet, a pipe with /FD", 2, fds.pipe[0], true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosixLineHandover handover(c.standardStreamsRun ? &standard : nullptr, waiter_, false);
    if (!c.error) {
      // Compares addresses: the very channel given to the constructor comes back, not a new line
      // over the same pipe.
      EXPECT_EQ(&standard, handover.TakeOver(c.commType, c.handle));
      continue;
    }
    try {
      handover.TakeOver(c.commType, c.handle);
      // Without this, a TakeOver that wrongly succeeds would pass unnoticed, since the check of
      // the number sits in the catch block.
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(*c.error, failure.errorNumber());
    }
  }
}

TEST_F(LineHandoverTest, AUtf8CallerStaysUtf8OnTheHandedLine) {
  Descriptors fds;
  PosixLineHandover sockets(nullptr, waiter_, true);
  SerialLine* socket = sockets.TakeOver(2, fds.socket[0]);
  Open(*socket);
  EXPECT_EQ("\xff\xfb\x01\xff\xfb\x03", ReadFromPeer(fds.socket[1], 6));
  // One byte of code page 437 becomes three: C9 is the box corner U+2554, which UTF-8 writes as E2
  // 95 94. The serial line below turns BB into U+2557 the same way.
  socket->Send("\xC9");
  EXPECT_EQ("\xe2\x95\x94", ReadFromPeer(fds.socket[1], 3));
  PosixLineHandover devices(nullptr, waiter_, true);
  SerialLine* device = devices.TakeOver(1, fds.slave);
  Open(*device);
  device->Send("\xBB");
  EXPECT_EQ("\xe2\x95\x97", ReadFromPeer(fds.master, 3));
}

}  // namespace lintel
