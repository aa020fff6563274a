// SPDX-License-Identifier: MIT
// The driver channel on real descriptors: a socketpair, a pair of pipes and a
// pseudo-terminal, with the test holding the caller's end.
#include "platform/driver_channel.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "platform/failure.h"
#include "platform/hangup_signals.h"
#include "platform/poll_waiter.h"
#include "platform/posix_clock.h"
#include "platform/steps.h"
#include "tests/platform/line_test_support.h"

namespace lintel {

using namespace line_test;

namespace {
// Pipes need a descriptor for each direction, while a socket or a terminal uses one for both, so
// the tests meet both layouts.
enum class Kind { kSocket, kPipes, kTerminal };
const Kind kKinds[] = {Kind::kSocket, Kind::kPipes, Kind::kTerminal};
const char* Name(Kind kind) {
  return kind == Kind::kSocket ? "socketpair" : kind == Kind::kPipes ? "pipes" : "pseudo-terminal";
}

// The door's two descriptors and the caller's two; the same descriptor twice where the
// transport is one two-way file.
struct Transport {
  // -1 means not open; closing resets the members to it.
  int lineIn = -1, lineOut = -1, peerRead = -1, peerWrite = -1;

  explicit Transport(Kind kind) {
    int a[2], b[2];
    if (kind == Kind::kSocket) {
      EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, a));
      lineIn = lineOut = a[0];
      peerRead = peerWrite = a[1];
    } else if (kind == Kind::kPipes) {
      EXPECT_EQ(0, pipe(a));
      EXPECT_EQ(0, pipe(b));
      // A pipe's element 0 is its reading end. Pipe a carries the caller's bytes to the door, pipe
      // b the door's bytes to the caller.
      lineIn = a[0], peerWrite = a[1], peerRead = b[0], lineOut = b[1];
    } else {
      // openpty returns the master first; the caller holds it and the door gets the slave, whose
      // terminal modes the channel changes.
      EXPECT_EQ(0, openpty(&a[0], &a[1], nullptr, nullptr, nullptr));
      peerRead = peerWrite = a[0];
      lineIn = lineOut = a[1];
    }
  }
  ~Transport() {
    ClosePeer();
    CloseBoth(lineIn, lineOut);
  }
  void ClosePeer() { CloseBoth(peerRead, peerWrite); }
  // Where both members hold the same descriptor it is closed once, since a second close could hit
  // a number already given to another file. Resetting to -1 lets the destructor run after a test
  // has called ClosePeer.
  static void CloseBoth(int& one, int& other) {
    if (one >= 0) close(one);
    if (other >= 0 && other != one) close(other);
    one = other = -1;
  }
};

// The hang-up and carrier flags live outside the channel object, so they are cleared around each
// test or one test's loss would show in the next.
class DriverChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHangupSignals();
    ClearHangupSignalled();
    ClearCarrierLost();
  }
  void TearDown() override { ClearCarrierLost(); }

  // The word starts at 0, so finding the signature there proves that Open wrote it. With the last
  // argument true, a line that cannot be used leaves 0 instead of throwing.
  static void OpenFossil(DriverChannel& line, uint16_t expected = kFossilSignature) {
    uint16_t word = 0;
    line.Open(1, word, 0, 0, 0, 3, true);
    EXPECT_EQ(expected, word);
  }
};
}  // namespace

TEST_F(DriverChannelTest, PassesEveryByteUnchangedBothWays) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(Name(kind));
    Transport t(kind);
    DriverChannel line(t.lineIn, t.lineOut, false);
    OpenFossil(line);
    WriteToPeer(t.peerWrite, AllByteValues());
    // On a terminal XON and XOFF are the caller's flow control (the door opens the line
    // with it), not input.
    std::string input = AllByteValues();
    if (kind == Kind::kTerminal) input = input.substr(0, 0x11) + input.substr(0x12, 1) + input.substr(0x14);
    EXPECT_EQ(input, TakeFromLine(line, input.size()));
    if (kind == Kind::kTerminal) {
      // XOFF came last: XON again, and the byte after it shows the XON has been taken.
      WriteToPeer(t.peerWrite, "\x11z");
      EXPECT_EQ("z", TakeFromLine(line, 1));
    }
    line.Send(AllByteValues());
    EXPECT_EQ(AllByteValues(), ReadFromPeer(t.peerRead, 256));
    EXPECT_FALSE(line.CarrierLost());
    EXPECT_EQ(0, line.TakeByte());
  }
}

TEST_F(DriverChannelTest, ReportsUnusableHandles) {
  int writeOnly[2];
  ASSERT_EQ(0, pipe(writeOnly));
  const struct {
    const char* name;
    // The second case hands in the writing end of a pipe, an open descriptor that cannot be read.
    int in, out;
  } cases[] = {{"no descriptors", -1, -1}, {"input open for writing only", writeOnly[1], writeOnly[1]}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DriverChannel line(c.in, c.out, false);
    OpenFossil(line, 0);
    EXPECT_TRUE(line.CarrierLost());
    line.Send("gone");  // no caller: discarded, never blocks
    DriverChannel noFossil(c.in, c.out, false);
    uint16_t word = 4;
    try {
      // Without the FOSSIL flag the same handles make Open throw device unavailable.
      noFossil.Open(1, word, 0, 0, 0, 3, false);
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(kErrorDeviceUnavailable, failure.errorNumber());
    }
  }
  close(writeOnly[0]);
  close(writeOnly[1]);
}

TEST_F(DriverChannelTest, TerminalIsRawUntilRestored) {
  Transport t(Kind::kTerminal);
  termios before;
  ASSERT_EQ(0, tcgetattr(t.lineIn, &before));
  ASSERT_NE(0u, before.c_lflag & ICANON);
  auto mode = [&] {
    termios now;
    tcgetattr(t.lineIn, &now);
    return now;
  };
  {
    DriverChannel line(t.lineIn, t.lineOut, false);
    OpenFossil(line);
    termios raw = mode();
    EXPECT_EQ(0u, raw.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(0u, raw.c_oflag & OPOST);
    EXPECT_EQ(0u, raw.c_iflag & ICRNL);
    EXPECT_NE(0u, raw.c_iflag & IXON);  // opened with XON/XOFF, as the door opens it
    line.Close();                       // the idle reset: closed and reopened while the caller types
    EXPECT_EQ(0u, mode().c_lflag & (ICANON | ECHO));
    OpenFossil(line);
    line.Restore();
    EXPECT_EQ(before.c_lflag, mode().c_lflag);
    EXPECT_EQ(before.c_oflag, mode().c_oflag);
    EXPECT_EQ(before.c_iflag, mode().c_iflag);
  }
  {
    DriverChannel line(t.lineIn, t.lineOut, false);
    OpenFossil(line);
    EXPECT_EQ(0u, mode().c_lflag & ICANON);
    RestoreTerminal();  // an exit path that skips the destructor
    EXPECT_EQ(before.c_lflag, mode().c_lflag);
  }
  {
    DriverChannel line(t.lineIn, t.lineOut, false);
    OpenFossil(line);
  }  // the destructor restores
  EXPECT_EQ(before.c_lflag, mode().c_lflag);
}

// The caller's XON/XOFF on a terminal line stops and starts the door's output when the
// line is opened with software flow control; neither byte is input. Without it both are.
TEST_F(DriverChannelTest, XonXoffOnATerminalFollowsTheFlowControlAskedFor) {
  for (int flowControl : {3, 0}) {
    SCOPED_TRACE(flowControl);
    Transport t(Kind::kTerminal);
    DriverChannel line(t.lineIn, t.lineOut, false);
    uint16_t word = 0;
    line.Open(1, word, 0, 0, 0, flowControl, true);
    WriteToPeer(t.peerWrite, "\x13\x11x");
    std::string got;
    int64_t deadline = NowMs() + kDeadlineMs;
    while (got.find('x') == std::string::npos && NowMs() < deadline) {
      if (line.ByteWaiting()) {
        got += static_cast<char>(line.TakeByte());
      } else {
        pollfd p = {line.WaitHandle(), POLLIN, 0};
        poll(&p, 1, 100);
      }
    }
    EXPECT_EQ(flowControl == 3 ? "x" : "\x13\x11x", got);
    line.Restore();
  }
}

TEST_F(DriverChannelTest, CallerHangingUpIsCarrierLossAndRaisesTheNotification) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(Name(kind));
    // The pass before this one raised the flag, and the check before the hang-up expects it down.
    ClearCarrierLost();
    Transport t(kind);
    DriverChannel line(t.lineIn, t.lineOut, false);
    OpenFossil(line);
    line.WatchCarrier(true);
    EXPECT_FALSE(line.CarrierLost());
    EXPECT_FALSE(CarrierLostRaised());
    t.ClosePeer();
    // The loss is waited for, as it need not show in the first look at the line.
    EXPECT_TRUE(WaitForCarrierLoss(line));
    EXPECT_TRUE(CarrierLostRaised());
    line.Send("after the hang-up");  // discarded at once
    line.Close();
    OpenFossil(line);  // the idle reset finds the carrier still gone
    EXPECT_TRUE(line.CarrierLost());
  }
}

// The loss is still seen through CarrierLost; the notification needs WatchCarrier(true) first.
TEST_F(DriverChannelTest, UnwatchedCarrierLossRaisesNothing) {
  Transport t(Kind::kSocket);
  DriverChannel line(t.lineIn, t.lineOut, false);
  OpenFossil(line);
  t.ClosePeer();
  EXPECT_TRUE(WaitForCarrierLoss(line));
  EXPECT_FALSE(CarrierLostRaised());
}

TEST_F(DriverChannelTest, FailedWriteIsCarrierLoss) {
  // The caller's reading side goes (for pipes its writing side stays open).
  for (Kind kind : {Kind::kSocket, Kind::kPipes}) {
    SCOPED_TRACE(Name(kind));
    ClearCarrierLost();
    Transport t(kind);
    DriverChannel line(t.lineIn, t.lineOut, false);
    OpenFossil(line);
    line.WatchCarrier(true);
    if (kind == Kind::kSocket) {
      t.ClosePeer();
    } else {
      // Closing just the reading end leaves the door's input open with no end of file, so the loss
      // can be learned from the failed write alone.
      close(t.peerRead);
      // Marked closed, so that the destructor does not close the number again.
      t.peerRead = -1;
    }
    line.Send(std::string(256 * 1024, 'x'));
    EXPECT_TRUE(CarrierLostRaised());  // by the send, before anyone asked
    EXPECT_TRUE(line.CarrierLost());
  }
}

TEST_F(DriverChannelTest, PeerThatTakesNothingCountsAsGone) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(Name(kind));
    Transport t(kind);
    DriverChannel line(t.lineIn, t.lineOut, false);
    OpenFossil(line);
    line.SetStallMilliseconds(200);
    int64_t start = NowMs();
    // Nobody reads, and 8 MiB is far more than the kernel takes by itself, so Send has to give up
    // after the stall time instead of waiting for ever.
    line.Send(std::string(8 * 1024 * 1024, 'x'));
    EXPECT_LT(NowMs() - start, kDeadlineMs);
    EXPECT_TRUE(line.CarrierLost());
  }
}

TEST_F(DriverChannelTest, PurgeDropsBufferedAndPendingInput) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(Name(kind));
    Transport t(kind);
    DriverChannel line(t.lineIn, t.lineOut, false);
    OpenFossil(line);
    WriteToPeer(t.peerWrite, "typed ahead");
    EXPECT_EQ("t", TakeFromLine(line, 1));  // the rest is buffered
    WriteToPeer(t.peerWrite, "and more");   // pending in the kernel
    // At this point input lies in two places: the rest of the first text in the channel's buffer
    // and the second text possibly still in the kernel. Purge has to empty both, or the n below
    // would not come first.
    EXPECT_EQ("y", TakeFromLine(line, 1));
    line.Purge();
    EXPECT_FALSE(line.ByteWaiting());
    WriteToPeer(t.peerWrite, "n");
    EXPECT_EQ("n", TakeFromLine(line, 1));
  }
}

TEST_F(DriverChannelTest, FloodKeepsTheBufferBoundedAndLosesNothing) {
  Transport t(Kind::kSocket);
  DriverChannel line(t.lineIn, t.lineOut, false);
  OpenFossil(line);
  std::string flood(4 * 1024 * 1024, '\0');
  // The pattern repeats every 251 bytes, a prime, so a lost or doubled block of 4096 bytes shifts
  // it by 80 and shows in the comparison.
  for (size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<char>(i * 7 % 251);
  // The caller needs its own thread: 4 MiB do not fit into the socket, so writing them waits until
  // the loop below reads.
  std::thread caller([&] { WriteToPeer(t.peerWrite, flood); });
  std::string got;
  got.reserve(flood.size());
  size_t mostBuffered = 0;
  int64_t deadline = NowMs() + kDeadlineMs;
  while (got.size() < flood.size() && NowMs() < deadline) {
    if (line.ByteWaiting()) {
      mostBuffered = std::max(mostBuffered, line.Buffered());
      got += static_cast<char>(line.TakeByte());
    } else {
      // Sleeps until input comes, but for 100 ms at most, so that the deadline is looked at again.
      pollfd p = {line.WaitHandle(), POLLIN, 0};
      poll(&p, 1, 100);
    }
  }
  caller.join();
  // Compared inside EXPECT_TRUE so that a failure prints two sizes and not megabytes of bytes.
  EXPECT_TRUE(got == flood) << got.size() << " bytes of " << flood.size();
  // What the buffer cannot hold stays in the socket, which in turn makes the caller wait.
  EXPECT_LE(mostBuffered, LineIo::kMaxBuffered);
  EXPECT_GT(mostBuffered, 0u);
}

TEST_F(DriverChannelTest, TelnetCommandsAreTakenOutAnd255Doubled) {
  Transport t(Kind::kSocket);
  DriverChannel line(t.lineIn, t.lineOut, true);
  OpenFossil(line);
  EXPECT_EQ(std::string(kTelnetOpening), ReadFromPeer(t.peerRead, kTelnetOpening.size()));
  // The client's answers, a window-size report split across writes, and its Enter.
  WriteToPeer(t.peerWrite,
              "\xff\xfd\x01\xff\xfd\x03"
              "a\xff\xfa\x1f\x00");
  EXPECT_EQ("a", TakeFromLine(line, 1));
  WriteToPeer(t.peerWrite, std::string("\x50\x00\x18\xff\xf0"
                                       "b\xff\xff\r\0",
                                       11));
  // The window-size report, split over two writes, leaves nothing behind; the doubled 255 arrives
  // as one, and the zero after the CR is taken out.
  EXPECT_EQ("b\xff\r", TakeFromLine(line, 3));
  line.Send("x\xffy");
  // A single 255 would start a command at the client, so it is sent twice.
  EXPECT_EQ("x\xff\xffy", ReadFromPeer(t.peerRead, 4));
  line.Close();
  OpenFossil(line);  // the opening goes out once only
  line.Send("z");
  EXPECT_EQ("z", ReadFromPeer(t.peerRead, 1));
  EXPECT_TRUE(PeerHasNothing(t.peerRead));
}

TEST_F(DriverChannelTest, IdleResetKeepsWhatTheCallerTypedMeanwhile) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(Name(kind));
    Transport t(kind);
    DriverChannel line(t.lineIn, t.lineOut, false);
    OpenFossil(line);
    WriteToPeer(t.peerWrite, "ab");
    EXPECT_EQ("a", TakeFromLine(line, 1));
    line.Close();
    WriteToPeer(t.peerWrite, "cd");
    OpenFossil(line);
    // The b was read into the buffer before Close and cd came while the line was closed; the
    // buffer must survive and be served first.
    EXPECT_EQ("bcd", TakeFromLine(line, 3));
    line.Restore();
  }
}

// A caller who reads slowly holds up nothing: what the line cannot take now waits in the
// queue and goes on, in order, as the caller reads; a hang-up meanwhile is carrier loss.
TEST_F(DriverChannelTest, SlowCallerIsSentToThroughTheQueue) {
  std::string screen(48 * 1024, '\0');
  // Running letters show a lost or reordered piece, which equal bytes would hide.
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<char>('a' + i % 26);
  for (Kind kind : kKinds) {
    SCOPED_TRACE(Name(kind));
    Transport t(kind);
    int small = 1;  // the least the kernel allows: a few kilobytes at most
    if (kind == Kind::kSocket) {
      setsockopt(t.lineOut, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
      setsockopt(t.peerRead, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    } else if (kind == Kind::kPipes) {
      // One 4096-byte page, so the 48 KiB screen cannot fit and part of it has to wait in the
      // queue.
      fcntl(t.lineOut, F_SETPIPE_SZ, 4096);
    }
    DriverChannel line(t.lineIn, t.lineOut, false);
    OpenFossil(line);
    line.WatchCarrier(true);
    line.SetStallMilliseconds(2000);  // a Send that waited for the caller would count it gone
    line.Send(screen);
    // A handle of 0 or more means that output is queued.
    ASSERT_GE(line.PendingOutputHandle(), 0);
    EXPECT_FALSE(line.CarrierLost());

    std::string got;
    int64_t deadline = NowMs() + kDeadlineMs;
    while (got.size() < screen.size() && NowMs() < deadline) {
      // Each turn passes on what now fits and then reads it as the caller, which makes room for
      // the next turn.
      line.SendPending();
      got += ReadFromPeerNow(t.peerRead);
    }
    EXPECT_TRUE(got == screen) << got.size() << " bytes of " << screen.size();
    EXPECT_EQ(-1, line.PendingOutputHandle());

    line.Send(screen);
    ASSERT_GE(line.PendingOutputHandle(), 0);
    t.ClosePeer();
    EXPECT_TRUE(WaitForCarrierLoss(line));
    EXPECT_TRUE(CarrierLostRaised());
    // A hang-up drops the queue as well, so nobody goes on waiting for a line that has no reader.
    EXPECT_EQ(-1, line.PendingOutputHandle());
    ClearCarrierLost();
  }
}

// While nobody sends on (the sysop in a shell for minutes) the caller is not stalling;
// once the door sends on again and the caller takes nothing, the stall counts.
TEST_F(DriverChannelTest, TimeWithoutSendingIsNoStallOfTheCaller) {
  Transport t(Kind::kSocket);
  int small = 1;
  setsockopt(t.lineOut, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(t.peerRead, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  DriverChannel line(t.lineIn, t.lineOut, false);
  OpenFossil(line);
  line.SetStallMilliseconds(200);
  line.SetNotSendingMilliseconds(400);
  line.Send(std::string(16 * 1024, 'x'));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // longer than both, sending nothing
  EXPECT_FALSE(line.CarrierLost());
  int64_t deadline = NowMs() + kDeadlineMs;
  while (!line.CarrierLost() && NowMs() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line.SendPending();
  }
  EXPECT_TRUE(line.CarrierLost());
}

// Echoes held while keys are buffered leave in one write: when the hold ends, or when the
// wait is about to sleep; and what the wait's poll() found is what the next look reads.
TEST_F(DriverChannelTest, HeldOutputLeavesInOneWriteAndTheWaitSendsIt) {
  for (Kind kind : kKinds) {
    SCOPED_TRACE(Name(kind));
    Transport t(kind);
    DriverChannel line(t.lineIn, t.lineOut, false);
    OpenFossil(line);
    line.HoldOutput(true);
    for (char c : std::string("abc")) line.Send(std::string(1, c));
    EXPECT_TRUE(line_test::PeerHasNothing(t.peerRead));
    line.HoldOutput(false);
    EXPECT_EQ("abc", line_test::ReadFromPeerNow(t.peerRead));

    PosixClock clock;
    PollWaiter waiter(clock, &line, nullptr);
    line.HoldOutput(true);
    line.Send("de");
    line_test::WriteToPeer(t.peerWrite, "k");  // a key buffered: nothing goes out yet
    for (int64_t start = line_test::NowMs(); !line.ByteWaiting() && line_test::NowMs() - start < 5000;) {
      pollfd p = {line.WaitHandle(), POLLIN, 0};
      poll(&p, 1, 100);
    }
    waiter.Wait(Waiter::kLine, clock.SteadyMilliseconds() + 5000);
    EXPECT_TRUE(line_test::PeerHasNothing(t.peerRead));
    EXPECT_EQ('k', line.TakeByte());
    waiter.Wait(Waiter::kLine, clock.SteadyMilliseconds() + 50);  // nothing buffered: out before the sleep
    EXPECT_EQ("de", line_test::ReadFromPeerNow(t.peerRead));
    line.HoldOutput(false);

    // A byte that comes after a poll() that found nothing is seen by the next wait.
    waiter.Wait(Waiter::kLine, clock.SteadyMilliseconds() + 20);
    line_test::WriteToPeer(t.peerWrite, "z");
    int64_t start = clock.SteadyMilliseconds();
    while (!line.ByteWaiting() && clock.SteadyMilliseconds() - start < line_test::kDeadlineMs)
      waiter.Wait(Waiter::kLine, clock.SteadyMilliseconds() + 1000);
    EXPECT_EQ('z', line.TakeByte());
  }
}

}  // namespace lintel
