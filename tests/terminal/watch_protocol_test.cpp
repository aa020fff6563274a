// SPDX-License-Identifier: MIT
// The watch messages: state records, frames and the stream reader, with hostile input.
#include "terminal/watch_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lintel {

namespace {

// The multiplier is odd, so neighbouring cells get different values (cell 1 holds 7919, cell 9
// holds 71271 - 65536 = 5735) and a cell copied to the wrong place shows up in a comparison. The
// cursor sits in the last column, 80; a frame naming column 81 is refused further down.
ScreenCells Sample() {
  ScreenCells screen;
  for (int i = 0; i < kScreenCells; ++i) screen.cells[i] = static_cast<uint16_t>((i * 7919) & 0xFFFF);
  screen.cursorRow = 25;
  screen.cursorColumn = 80;
  screen.cursorShown = false;
  return screen;
}

TEST(WatchProtocol, StateRoundTripsAndAControlCharacterCannotForgeAField) {
  // Had the newline in the caller survived, the text after it would read back as a line of its own
  // and replace the stage. The encoder drops the newline and \x01 but keeps \x9A, which is a
  // printable character above the control range.
  WatchState state{12, "Ann\nstage=shell\x01 \x9A", 110, -3, "line 2", false};
  WatchState read;
  ASSERT_TRUE(DecodeWatchState(EncodeWatchState(state), read));
  EXPECT_EQ(12, read.node);
  EXPECT_EQ("Annstage=shell \x9A", read.caller);
  EXPECT_EQ(110, read.level);
  EXPECT_EQ(-3, read.minutesLeft);
  EXPECT_EQ("line 2", read.stage);
  EXPECT_FALSE(read.localDisplay);
}

TEST(WatchProtocol, StatusRowsTravelAsTheirBytesWhateverTheyHold) {
  WatchState state;
  // Since 37 is odd, the low byte runs through 256 different values before it repeats: byte 0 is
  // NUL, byte 57 is '=' and byte 194 is a newline. Sent raw, these would break the line format.
  for (int i = 0; i < 2 * kStatusRowCells; ++i) state.statusRows += static_cast<char>(i * 37);
  WatchState read;
  ASSERT_TRUE(DecodeWatchState(EncodeWatchState(state), read));
  EXPECT_EQ(state.statusRows, read.statusRows);
  state.statusRows = "short";  // not two rows: not sent
  EXPECT_EQ(std::string::npos, EncodeWatchState(state).find("status="));
}

TEST(WatchProtocol, MalformedStatesAreRejected) {
  // Two hex digits stand for one status byte, so a full field has 4 * kStatusRowCells digits. One
  // payload below is a digit short; the other has the right length but ends in 'g', which is no
  // hex digit.
  const std::string rows(4 * kStatusRowCells, 'a');
  for (const std::string& payload :
       std::vector<std::string>{"node=1", "node=x\n", "level=99999999999\n", "no equals sign\n", "node=-1\n",
                                "status=" + rows.substr(1) + "\n", "status=" + rows.substr(1) + "g\n"}) {
    SCOPED_TRACE(payload);
    WatchState state;
    EXPECT_FALSE(DecodeWatchState(payload, state));
  }
  WatchState state;
  EXPECT_TRUE(DecodeWatchState("future=thing\nnode=2\n", state));  // a newer door's field is skipped
  EXPECT_EQ(2, state.node);
}

TEST(WatchProtocol, FramesCarryTheWholeScreenFirstThenOnlyChangedRows) {
  ScreenCells wanted = Sample();
  ScreenCells viewer;
  // With no previous screen to compare against, the frame holds every row, so a viewer that starts
  // from a default screen ends up equal to the sender's.
  std::string full = EncodeWatchFrame(nullptr, wanted);
  ASSERT_TRUE(ApplyWatchFrame(full, viewer));
  EXPECT_EQ(wanted, viewer);

  ScreenCells next = wanted;
  // Row index 5 and column index 9 are row 6, column 10 counted from 1; the cursor then stands
  // just after the changed cell.
  next.cells[5 * kScreenColumns + 9] = 0x1E41;
  next.cursorRow = 6;
  next.cursorColumn = 11;
  next.cursorShown = true;
  std::string change = EncodeWatchFrame(&wanted, next);
  // Three bytes for the cursor, one for the row index and two for each of the 80 cells: 164 bytes.
  EXPECT_EQ(3u + 1 + 2 * kScreenColumns, change.size());  // one row
  ASSERT_TRUE(ApplyWatchFrame(change, viewer));
  EXPECT_EQ(next, viewer);
  EXPECT_EQ(3u, EncodeWatchFrame(&next, next).size());  // the cursor alone
}

TEST(WatchProtocol, MalformedFramesLeaveTheScreenAlone) {
  // Each payload below spoils one thing in a good frame: byte 0 is the cursor row, byte 1 its
  // column and byte 3 the first row's index. The last case keeps a complete 160-byte row, so it
  // can be refused just for index 25, one past the last.
  std::string good = EncodeWatchFrame(nullptr, Sample());
  struct Case {
    const char* name;
    std::string payload;
  } cases[] = {
      {"too short", good.substr(0, 2)},
      {"partial row", good.substr(0, 3 + 100)},
      {"cursor row 0", std::string(1, '\0') + good.substr(1)},
      {"cursor column 81", good.substr(0, 1) + std::string(1, 81) + good.substr(2)},
      {"row index 25", good.substr(0, 3) + std::string(1, 25) + good.substr(4, 160)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenCells screen;
    // Some of the bad payloads still carry good rows. A decoder that copied cells before checking
    // everything would fail this comparison.
    ScreenCells before = screen;
    EXPECT_FALSE(ApplyWatchFrame(c.payload, screen));
    EXPECT_EQ(before, screen);
  }
}

TEST(WatchProtocol, ReaderJoinsPiecesAndBreaksOnAnOversizedLength) {
  std::string stream = EncodeWatchMessage('K', "abc") + EncodeWatchMessage('B', "");
  WatchMessageReader reader;
  char type;
  std::string payload;
  // A header is the type and a four-byte length, so six bytes hold the header of 'K' and the 'a'
  // of its payload: not yet a message.
  for (char c : stream.substr(0, 6)) reader.Feed(std::string_view(&c, 1));
  EXPECT_FALSE(reader.Next(type, payload));
  // This piece completes the first message and brings the whole of the second, which must stay
  // buffered until the next call.
  reader.Feed(stream.substr(6));
  ASSERT_TRUE(reader.Next(type, payload));
  EXPECT_EQ('K', type);
  EXPECT_EQ("abc", payload);
  ASSERT_TRUE(reader.Next(type, payload));
  EXPECT_EQ('B', type);
  EXPECT_FALSE(reader.Next(type, payload));

  // The length is read high byte first, here 0x7FFFFFFF.
  reader.Feed(std::string("K\x7F\xFF\xFF\xFF", 5));
  EXPECT_FALSE(reader.Next(type, payload));
  EXPECT_TRUE(reader.Broken());
}

TEST(WatchProtocol, PayloadCapIsSixteenKibibytesExactly) {
  char type;
  std::string payload;
  WatchMessageReader atCap;
  atCap.Feed(EncodeWatchMessage('K', std::string(kMaxWatchPayload, 'x')));
  ASSERT_TRUE(atCap.Next(type, payload));
  EXPECT_EQ(16384u, payload.size());

  // One byte more breaks the stream on its header alone: the reader never waits to buffer it.
  WatchMessageReader over;
  over.Feed(EncodeWatchMessage('K', std::string(kMaxWatchPayload + 1, 'x')).substr(0, kWatchHeaderBytes));
  EXPECT_FALSE(over.Next(type, payload));
  EXPECT_TRUE(over.Broken());
  // A broken reader drops what it is fed, so its buffer cannot grow.
  over.Feed(std::string(kMaxWatchPayload + 1, 'x'));
  EXPECT_EQ(0u, over.Buffered());

  // The largest messages a door sends fit: a whole screen, a state with a long name and status rows.
  EXPECT_LE(EncodeWatchFrame(nullptr, Sample()).size(), kMaxWatchPayload);
  WatchState state{99999, std::string(255, 'N'), -32768, -99999, "farewell", false};
  state.statusRows.assign(2 * kStatusRowCells, '\xFF');
  EXPECT_LE(EncodeWatchState(state).size(), kMaxWatchPayload);
}

}  // namespace

}  // namespace lintel
