// SPDX-License-Identifier: MIT
// LINTEL_CHARSET=utf-8 at the edge of both real channels: code page 437 out as UTF-8,
// UTF-8 in as code page 437, telnet commands and escapes untouched.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/device_channel.h"
#include "platform/driver_channel.h"
#include "platform/hangup_signals.h"
#include "platform/steps.h"
#include "tests/platform/line_test_support.h"

namespace lintel {

using namespace line_test;
using namespace std::string_literals;

namespace {
// The hang-up and carrier flags are process-wide. They are cleared before each test so that a
// signal or loss from an earlier one does not count against the new line.
class LineCharsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHangupSignals();
    ClearHangupSignalled();
    ClearCarrierLost();
  }
  static void Open(SerialLine& line) {
    uint16_t word = 0;
    line.Open(1, word, 0, 0, 0, 3, false);
  }
  // The screen's bytes out and a caller's keys in, on a line whose peer is fd.
  static void ExpectUtf8BothWays(SerialLine& line, int peer) {
    // C9 CD BB are box-drawing characters of three UTF-8 bytes each; 82 (e acute) and FF (no-break
    // space) take two each. The colour sequence passes unchanged.
    line.Send("\x1b[1;37m\xC9\xCD\xBB caf\x82\r\n\xFF"s);
    std::string utf8 = "\x1b[1;37m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 caf\xc3\xa9\r\n\xc2\xa0"s;
    EXPECT_EQ(utf8, ReadFromPeer(peer, utf8.size()));
    // The e acute is split between two writes, so its lead byte may have to wait for A9. The euro
    // sign has no code page 437 form and disappears, leaving 9 bytes.
    WriteToPeer(peer, "caf\xc3");
    WriteToPeer(peer, "\xa9 \xe2\x82\xac\x1b[A\r");
    EXPECT_EQ("caf\x82 \x1b[A\r", TakeFromLine(line, 9));
  }
};
}  // namespace

TEST_F(LineCharsetTest, DriverChannelWithAndWithoutTelnet) {
  for (bool telnet : {false, true}) {
    SCOPED_TRACE(telnet ? "telnet" : "plain");
    int pair[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
    {
      DriverChannel line(pair[0], pair[0], telnet);
      line.SetUtf8(true);
      Open(line);
      if (telnet) {
        // The line opens with the telnet offers WILL ECHO and WILL SUPPRESS-GO-AHEAD. They are
        // read here, or they would precede the expected screen text.
        EXPECT_EQ("\xff\xfb\x01\xff\xfb\x03", ReadFromPeer(pair[1], 6));
        // The peer answers DO ECHO and reports an 80 by 25 window. None of this may show up among
        // the keys read later.
        WriteToPeer(pair[1], "\xff\xfd\x01\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"s);
      }
      ExpectUtf8BothWays(line, pair[1]);
    }
    close(pair[0]);
    close(pair[1]);
  }
}

TEST_F(LineCharsetTest, DeviceChannel) {
  int master = -1, slave = -1;
  ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr));
  {
    std::string path = ttyname(slave);
    // Whatever device name is asked for, the lookup gives the pseudo-terminal's path.
    DeviceChannel line([&](std::string_view) -> std::optional<std::string> { return path; });
    line.SetUtf8(true);
    Open(line);
    ExpectUtf8BothWays(line, master);
  }
  close(master);
  close(slave);
}

}  // namespace lintel
