// SPDX-License-Identifier: MIT
#include "platform/fake_platform.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "platform/fake_files.h"
#include "platform/steps.h"

namespace lintel {

TEST(FakeClock, CrossesMidnightAndMonth) {
  FakeClock clock({1993, 12, 31, 23, 59, 59, 500});
  // 23:59:59.500 plus 700 ms is 00:00:00.200 the next day, so one step has to carry from the
  // milliseconds through to the year.
  clock.Advance(700);
  LocalDateTime t = clock.Now();
  EXPECT_EQ(1994, t.year);
  EXPECT_EQ(1, t.month);
  EXPECT_EQ(1, t.day);
  EXPECT_EQ(0, SecondsOfDay(t));
  EXPECT_EQ(200, t.millisecond);
}

TEST(FakeWaiter, StepsToNextSecondOrScriptedInput) {
  FakeClock clock({1993, 12, 21, 10, 0, 0, 250});
  FakeSerialLine line(clock);
  FakeKeyboard keyboard(clock);
  FakeWaiter waiter(clock, line, keyboard);
  uint16_t word = 0;
  line.Open(1, word, 0, 0, 0, 3, false);
  line.Arrive(1500, "y");
  waiter.WaitForActivity();
  // The clock starts 250 ms into a second, so the next full second is 750 ms away, ahead of the
  // byte due at 1500.
  EXPECT_EQ(750, clock.SteadyMilliseconds());  // next second
  waiter.WaitForActivity();
  // From 750 the next full second would be at 1750; the byte at 1500 comes first and cuts the step
  // short.
  EXPECT_EQ(1500, clock.SteadyMilliseconds());  // the byte
  EXPECT_TRUE(line.ByteWaiting());
  waiter.WaitForActivity();
  EXPECT_EQ(1500, clock.SteadyMilliseconds());  // input waiting: no time passes
  EXPECT_EQ('y', line.TakeByte());
  EXPECT_EQ(0, line.TakeByte());
}

TEST(FakeSerialLine, SendAfterCarrierDropRaisesNotificationWhenWatched) {
  // The carrier-lost flag lives outside the line object, so it is cleared before and after to keep
  // tests independent.
  ClearCarrierLost();
  FakeClock clock;
  FakeSerialLine line(clock);
  uint16_t word = 0;
  line.Open(1, word, 0, 0, 0, 3, true);
  EXPECT_EQ(kFossilSignature, word);
  line.WatchCarrier(true);
  line.DropCarrierAt(100);
  line.Send("a");
  // Lands exactly on the drop time, which already counts as lost: "b" is discarded, and that Send
  // alone raises the flag.
  clock.Advance(100);
  line.Send("b");
  EXPECT_EQ("a", line.Sent());
  EXPECT_TRUE(CarrierLostRaised());
  ClearCarrierLost();
}

TEST(FakeFiles, LineEndsAndCaseInsensitiveNames) {
  FakeFiles files;
  // CR LF, a lone LF and a lone CR each end a line; the last CR LF closes an empty fifth line and
  // starts no sixth.
  files.Put("Drift.dat", "a\r\nb\nc\rd\r\n\r\n");
  auto in = files.OpenInput("DRIFT.DAT");
  for (const char* expected : {"a", "b", "c", "d", ""}) EXPECT_EQ(expected, in->ReadLine());
  EXPECT_TRUE(in->AtEnd());
  EXPECT_THROW(in->ReadLine(), RuntimeFailure);
}

}  // namespace lintel
