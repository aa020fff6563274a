// SPDX-License-Identifier: MIT
// The viewer as a value: what the door's bytes draw on terminals of each height, the
// keys it sends, and every way it ends.
#include "watch/viewer_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lintel {

namespace {

// The door's screen fills rows 1 to 25, so these are the first rows a taller terminal has to
// spare.
const std::string kAtRow26 = "\x1b[26;1H", kAtRow27 = "\x1b[27;1H", kAtRow28 = "\x1b[28;1H";

// The text is 30 characters long, which puts the cursor in column 31; a later test looks for the
// escape that returns it there.
ScreenCells Greeting() {
  ScreenCells screen;
  screen.cells.fill(0x0720);
  std::string text = "Do You Want To leave A Thought";
  // The character goes in the low byte and its attribute in the high one. The text is plain ASCII,
  // so no negative char can spread its sign bits over the attribute.
  for (size_t i = 0; i < text.size(); ++i) screen.cells[i] = static_cast<uint16_t>(0x0F00 | text[i]);
  screen.cursorColumn = static_cast<int>(text.size()) + 1;
  return screen;
}

// Status rows holding text on row 24 and 25 in black on grey.
std::string StatusRows(const std::string& row24, const std::string& row25) {
  // Each cell is the character followed by its attribute, so two rows of 80 make 320 bytes. Short
  // text is padded with blanks, and text past column 80 is cut off.
  std::string cells;
  for (int row = 0; row < 2; ++row) {
    const std::string& text = row == 0 ? row24 : row25;
    for (int column = 0; column < kScreenColumns; ++column) {
      cells += column < static_cast<int>(text.size()) ? text[column] : ' ';
      cells += '\x70';
    }
  }
  return cells;
}

// The fields are the ones the expected title and status line spell out. An empty argument stands
// for a door that sends no status rows.
WatchState Joe(std::string statusRows = StatusRows("3 (38400) Joe Caller", "G (01/02/27)")) {
  WatchState state;
  state.node = 3;
  state.caller = "Joe Caller";
  state.level = 110;
  state.minutesLeft = 60;
  state.stage = "question";
  state.statusRows = std::move(statusRows);
  return state;
}

// Returns just what this state caused to be drawn, provided the caller has already taken the
// earlier bytes.
std::string FromDoor(ViewerModel& model, const WatchState& state) {
  model.FromDoor(EncodeWatchMessage(kWatchState, EncodeWatchState(state)));
  return model.TakeTerminalBytes();
}

// A model that has said hello and been sent a state and the whole screen.
ViewerModel Attached(int rows, std::string& drawn) {
  // The hello is taken and dropped here, so tests of the door's side start from nothing. Both
  // messages arrive in one piece, and drawn also holds what Begin wrote, because the terminal
  // bytes are first taken at the end.
  ViewerModel model("3", rows);
  model.Begin(0x7F);
  model.TakeDoorBytes();
  model.FromDoor(EncodeWatchMessage(kWatchState, EncodeWatchState(Joe())) +
                 EncodeWatchMessage(kWatchFrame, EncodeWatchFrame(nullptr, Greeting())));
  drawn = model.TakeTerminalBytes();
  return model;
}

bool Has(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

TEST(ViewerModel, BeginsWithHelloAndTheAlternateScreenThenDrawsWholeFrameThenChanges) {
  ViewerModel model("3", 25);
  model.Begin(0x08);
  // The hello's payload is the single byte given to Begin.
  EXPECT_EQ(EncodeWatchMessage(kWatchHello, "\x08"), model.TakeDoorBytes());
  EXPECT_TRUE(model.TakeTerminalBytes().starts_with("\x1b[?1049h"));

  model.FromDoor(EncodeWatchMessage(kWatchFrame, EncodeWatchFrame(nullptr, Greeting())));
  std::string first = model.TakeTerminalBytes();
  EXPECT_TRUE(Has(first, "\x1b[2J")) << first;
  EXPECT_TRUE(Has(first, "Do You Want To leave A Thought"));
  EXPECT_EQ(Greeting(), model.Screen());

  ScreenCells typed = Greeting();
  // Cell 320 is the first of row index 4, which the terminal counts as row 5.
  typed.cells[kScreenColumns * 4] = 0x0E79;  // a 'y' on row 5
  // The change is encoded against the model's own screen, so the frame carries row 5 alone. That
  // is why the greeting on row 1 must not be drawn again.
  model.FromDoor(EncodeWatchMessage(kWatchFrame, EncodeWatchFrame(&model.Screen(), typed)));
  std::string second = model.TakeTerminalBytes();
  EXPECT_FALSE(Has(second, "\x1b[2J")) << second;
  EXPECT_TRUE(Has(second, "\x1b[5;1H")) << second;
  EXPECT_FALSE(Has(second, "leave A Thought"));

  model.FromDoor(EncodeWatchMessage(kWatchBell, ""));
  EXPECT_EQ("\a", model.TakeTerminalBytes());
}

// The 25-row screen comes first. One spare row goes to the viewer's own line, two go to the door's
// status rows instead, and from three on both fit, with the line on row 28. At 50 rows it is still
// on row 28, not at the bottom.
TEST(ViewerModel, RowsBelowTheScreenAsTheTerminalHasRoom) {
  struct Case {
    int rows;
    bool statusRows, lineOn26, lineOn28;
  } cases[] = {
      {25, false, false, false}, {26, false, true, false}, {27, true, false, false},
      {28, true, false, true},   {50, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    std::string drawn;
    ViewerModel model = Attached(c.rows, drawn);
    const std::string line = " node 3  Joe Caller  level 110  60 min left  question  display on ";
    EXPECT_TRUE(Has(drawn, "\x1b]2;driftwatch:" + line + "\a"));  // the title, always
    EXPECT_EQ(c.statusRows, Has(drawn, kAtRow27 + "G (01/02/27)")) << drawn;
    EXPECT_EQ(c.statusRows, Has(drawn, "3 (38400) Joe Caller"));
    EXPECT_EQ(c.lineOn26, Has(drawn, kAtRow26 + "\x1b[0;30;47m" + line));
    EXPECT_EQ(c.lineOn28, Has(drawn, kAtRow28 + "\x1b[0;30;47m" + line));
    if (c.rows > 25) {
      EXPECT_TRUE(Has(drawn, "\x1b[1;31H")) << "the cursor goes back to the door's";
    }

    // The same state again draws nothing; a changed one only what changed.
    EXPECT_EQ("", FromDoor(model, Joe()));
    // Only the status rows differ from the state before, so title and line stay as they are. On a
    // 26-row terminal, row 26 holds the line, and nothing may be written there.
    WatchState help = Joe(StatusRows("3  \x18 = Add Time", "  F3=Print[Y]  F4=Page[N]"));
    std::string after = FromDoor(model, help);
    EXPECT_EQ(c.statusRows, Has(after, "F3=Print[Y]  F4=Page[N]")) << after;
    EXPECT_EQ(c.statusRows, Has(after, "3  \xE2\x86\x91 = Add Time")) << "code page 437's arrow as UTF-8";
    EXPECT_FALSE(Has(after, "\x1b]2;")) << "the title has not changed";
    EXPECT_EQ(c.statusRows, Has(after, kAtRow26));
  }
}

TEST(ViewerModel, ResizeDrawsEverythingAgainAtTheNewHeight) {
  std::string drawn;
  ViewerModel model = Attached(25, drawn);
  // The state arrived while there was no room for rows 26 to 28. They can appear now only because
  // the model kept it.
  model.Resized(28);
  std::string again = model.TakeTerminalBytes();
  EXPECT_TRUE(Has(again, "\x1b[2J"));
  EXPECT_TRUE(Has(again, "Do You Want To leave A Thought"));
  EXPECT_TRUE(Has(again, kAtRow26));
  EXPECT_TRUE(Has(again, kAtRow28));
}

TEST(ViewerModel, AnOldDoorsStateWithoutStatusRowsLeavesThoseRowsAlone) {
  ViewerModel model("3", 30);
  model.Begin(0x7F);
  // No status rows were sent, yet the line keeps its place on row 28 and does not move up into the
  // gap.
  std::string drawn = FromDoor(model, Joe(""));
  EXPECT_FALSE(Has(drawn, kAtRow26));
  EXPECT_TRUE(Has(drawn, kAtRow28));
}

TEST(ViewerModel, NoByteOfTheDoorsTextsReachesTheTerminalAsAControl) {
  ViewerModel model("3", 30);
  // What the door itself never sends (it strips controls): the viewer must hold anyway.
  std::string hostile = EncodeWatchState(Joe(StatusRows("\x1b[2J\a", "")));
  // These lines are added after encoding, because the encoder would strip their controls. They
  // repeat fields already present, and the later value counts: the caller shown is Eve.
  hostile += "caller=Eve\x1b]2;x\nstage=\a\x1b[31m\n";
  model.FromDoor(EncodeWatchMessage(kWatchState, hostile));
  std::string drawn = model.TakeTerminalBytes();
  // The one BEL ends the title; no other control but ESC, which begins only ours.
  size_t bells = 0;
  for (char c : drawn) {
    bells += c == '\a';
    // The cast matters where char is signed: the bytes of UTF-8 glyphs would be negative there and
    // pass for controls.
    EXPECT_FALSE(static_cast<uint8_t>(c) < 0x20 && c != '\x1b' && c != '\a') << int(c);
  }
  EXPECT_EQ(1u, bells);
  // No frame was sent, so the model has no reason of its own to clear the screen; a clear found
  // here would have come from the status text.
  EXPECT_FALSE(Has(drawn, "\x1b[2J"));
  EXPECT_FALSE(Has(drawn, "\x1b[31m"));
  EXPECT_TRUE(Has(drawn, "Eve\xE2\x86\x90]2;x")) << "ESC shown as code page 437's glyph";
}

TEST(ViewerModel, KeysGoToTheDoorUpToTheDetachKey) {
  ViewerModel model("3", 25);
  model.Typed("\x1b[Ax");
  EXPECT_EQ(EncodeWatchMessage(kWatchKeys, "\x1b[Ax"), model.TakeDoorBytes());
  // What was typed before the detach key still goes to the door; the key itself and the 'c' after
  // it do not.
  model.Typed(std::string("ab") + kDetachKey + "c");
  EXPECT_EQ(EncodeWatchMessage(kWatchKeys, "ab"), model.TakeDoorBytes());
  EXPECT_TRUE(model.Ended());
  EXPECT_EQ(ViewerEnd::kDetached, model.End());
  EXPECT_EQ("driftwatch: detached from node 3; the door goes on", model.Message());
  model.Typed("more");
  EXPECT_EQ("", model.TakeDoorBytes());
  EXPECT_EQ("", model.LastScreenBytes()) << "a detach leaves nothing on the normal screen";
}

// Every case starts from an attached model with the greeting on its screen, so a missing last
// screen is the model's choice and not for want of one. The header in the third case announces
// 0x4001 = 16385 bytes, one over the cap, and fails before any payload comes.
TEST(ViewerModel, EveryWayItEnds) {
  struct Case {
    const char* name;
    std::function<void(ViewerModel&)> happen;
    ViewerEnd end;
    std::string message;
    bool lastScreen;
  } cases[] = {
      {"session over", [](ViewerModel& m) { m.DoorClosed(); }, ViewerEnd::kSessionEnded,
       "driftwatch: the session on node 3 has ended", true},
      {"refused", [](ViewerModel& m) { m.FromDoor(EncodeWatchMessage(kWatchRefused, "too many viewers")); },
       ViewerEnd::kFailed, "driftwatch: node 3 refused us: too many viewers", false},
      {"no watch message", [](ViewerModel& m) { m.FromDoor(std::string("F\x00\x00\x40\x01", 5)); },
       ViewerEnd::kFailed, "driftwatch: node 3 sent something that is no watch message", false},
      {"signal", [](ViewerModel& m) { m.Signalled(); }, ViewerEnd::kSignalled,
       "driftwatch: stopped by a signal; the door goes on", false},
      {"terminal gone", [](ViewerModel& m) { m.TerminalGone(); }, ViewerEnd::kDetached,
       "driftwatch: the terminal has gone; the door goes on", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string drawn;
    ViewerModel model = Attached(25, drawn);
    c.happen(model);
    ASSERT_TRUE(model.Ended());
    EXPECT_EQ(c.end, model.End());
    EXPECT_EQ(c.message, model.Message());
    EXPECT_EQ(c.lastScreen, Has(model.LastScreenBytes(), "Do You Want To leave A Thought"));
    // A door's connection may well close after the viewer has ended for another reason. That must
    // not turn a refusal or a signal into "the session has ended".
    model.DoorClosed();  // the first end stands
    EXPECT_EQ(c.message, model.Message());
  }
}

}  // namespace

}  // namespace lintel
