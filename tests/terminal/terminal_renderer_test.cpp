// SPDX-License-Identifier: MIT
#include "terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "terminal/cp437.h"

namespace lintel {

// Checks the bytes that RenderFrame sends to turn one screen into the next. Small frames are
// compared with exact byte strings, which also fixes how little is sent. Random frames are instead
// replayed on ModelTerminal, which parses the bytes and must end up showing the frame. That replay
// depends on order: a difference is right only on a terminal that already shows the previous
// frame, so the first one is drawn whole.
#define ESC "\x1b"
#define HIDE ESC "[?25l"
#define SHOW ESC "[?25h"
#define GREY ESC "[0;37;40m"
// Attribute 0x1E: the low half 0xE is bright yellow, ANSI 93, and the high half 1 is blue, ANSI
// 44. The leading 0 clears blink and earlier colours.
#define YELLOW_ON_BLUE ESC "[0;93;44m"

namespace {

ScreenCells Blank(uint8_t attribute = 0x07) {
  ScreenCells frame;
  frame.cells.fill(static_cast<uint16_t>(attribute << 8 | ' '));
  return frame;
}

void Put(ScreenCells& frame, int row, int column, uint8_t character, uint8_t attribute) {
  // Row 3, column 5 is index 2 * 80 + 4 = 164. Nothing is checked here: column 81 would land in
  // the next row, so callers must stay on the screen.
  frame.cells[(row - 1) * kScreenColumns + column - 1] = static_cast<uint16_t>(attribute << 8 | character);
}

// Just enough of an ANSI terminal to replay what the renderer sends: cursor moves,
// SGR, clear, cursor visibility, and autowrap as the older terminals do it: at once on
// writing the last column, not deferred as on a VT100. It notes any scroll, which the
// renderer must never cause.
struct ModelTerminal {
  ScreenCells screen = Blank(0);
  int attribute = 0x07;
  bool autowrap = true, scrolled = false;
  std::map<char32_t, uint8_t> fromCodePoint;

  ModelTerminal() {
    // Starts at 1 because byte 0 is shown as a space too. emplace keeps the first entry for a code
    // point, so starting at 0 would turn spaces back into 0 and not 0x20.
    for (int byte = 1; byte < 256; ++byte)
      fromCodePoint.emplace(Cp437CodePoint(static_cast<uint8_t>(byte)), byte);
  }

  void Sgr(const std::vector<int>& params) {
    // ANSI counts red as 1 and blue as 4, the PC the other way round, so the lowest and highest of
    // the three colour bits change places.
    static const int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // The parameters act in turn on one attribute. For 0;93;44 it goes from 0x07 to 0x0E and then
    // to 0x1E. A foreground replaces the low four bits, brightness included; a background leaves
    // blink and foreground alone.
    for (int p : params) {
      if (p == 0)
        attribute = 0x07;
      else if (p == 5)
        attribute |= 0x80;
      else if (p >= 30 && p <= 37)
        attribute = (attribute & 0xF0) | kPcOfAnsi[p - 30];
      else if (p >= 90 && p <= 97)
        attribute = (attribute & 0xF0) | 8 | kPcOfAnsi[p - 90];
      else if (p >= 40 && p <= 47)
        attribute = (attribute & 0x8F) | kPcOfAnsi[p - 40] << 4;
      else
        ADD_FAILURE() << "SGR " << p;
    }
  }

  // Applies one complete sequence. A clear fills with the current attribute, so it matters that
  // ESC [0m comes before ESC [2J. A sequence not listed here fails the test, so a new kind from
  // the renderer has to be added.
  void Csi(bool isPrivate, const std::vector<int>& params, char final) {
    int first = params.empty() ? 0 : params[0];
    if (isPrivate && first == 25)
      screen.cursorShown = final == 'h';
    else if (isPrivate && first == 7)
      autowrap = final == 'h';
    else if (final == 'm')
      Sgr(params);
    else if (final == 'J' && first == 2)
      screen.cells.fill(static_cast<uint16_t>(attribute << 8 | ' '));
    else if (final == 'H') {
      screen.cursorRow = params.size() > 0 ? params[0] : 1;
      screen.cursorColumn = params.size() > 1 ? params[1] : 1;
    } else
      ADD_FAILURE() << "CSI " << final;
  }

  void Print(char32_t codePoint) {
    // A fatal assertion returns from the function it stands in, which therefore has to be void.
    ASSERT_TRUE(fromCodePoint.count(codePoint)) << static_cast<uint32_t>(codePoint);
    Put(screen, screen.cursorRow, screen.cursorColumn, fromCodePoint[codePoint],
        static_cast<uint8_t>(attribute));
    // In the last column the cursor goes to the next row at once if autowrap is on, and stays
    // where it is if not. Past row 25 the scroll is only noted; no cell moves.
    if (screen.cursorColumn < kScreenColumns) {
      ++screen.cursorColumn;
    } else if (autowrap) {
      screen.cursorColumn = 1;
      if (++screen.cursorRow > kScreenRows) scrolled = true, screen.cursorRow = kScreenRows;
    }
  }

  void Feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      unsigned char byte = bytes[i];
      if (byte == 0x1b) {
        ASSERT_EQ('[', bytes.at(i + 1));
        i += 2;
        bool isPrivate = bytes[i] == '?';
        if (isPrivate) ++i;
        std::vector<int> params;
        std::string number;
        while (bytes[i] == ';' || (bytes[i] >= '0' && bytes[i] <= '9')) {
          if (bytes[i] == ';')
            params.push_back(std::stoi(number)), number.clear();
          else
            number += bytes[i];
          ++i;
        }
        // The last number has no semicolon behind it and is stored here. A sequence without
        // numbers leaves params empty.
        if (!number.empty()) params.push_back(std::stoi(number));
        Csi(isPrivate, params, bytes[i++]);
        continue;
      }
      char32_t codePoint = byte;
      // Three bytes are enough for the characters of code page 437. E2 95 94 gives 2, 0x15 and
      // 0x14, joined six bits at a time to 0x2554.
      int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : 3;
      if (length == 2) codePoint = byte & 0x1F;
      if (length == 3) codePoint = byte & 0x0F;
      for (int k = 1; k < length; ++k) codePoint = codePoint << 6 | (bytes.at(i + k) & 0x3F);
      // Rules out CR and LF as well, so the renderer has to place the cursor by sequence.
      ASSERT_GE(codePoint, 0x20u) << "control byte sent";
      Print(codePoint);
      i += length;
    }
  }
};

struct DiffCase {
  const char* name;
  // Edits a blank frame in place. A plain function pointer will do, as the lambdas capture
  // nothing.
  void (*change)(ScreenCells&);
  const char* bytes;
};
// The rows fix the renderer's economies. Changes in columns 5 and 8 are one run, with the two
// cells between sent again, while a far change gets its own cursor move and repeats no colour that
// still holds. The bottom-right cell is written with autowrap off, since wrapping there would
// scroll.
const DiffCase kDiffs[] = {
    {"nothing", [](ScreenCells&) {}, ""},
    {"one cell", [](ScreenCells& f) { Put(f, 3, 5, 'A', 0x1E); },
     HIDE ESC "[3;5H" YELLOW_ON_BLUE "A" ESC "[1;1H" SHOW},
    {"near changes in one run", [](ScreenCells& f) { Put(f, 3, 5, 'A', 0x1E), Put(f, 3, 8, 'B', 0x1E); },
     HIDE ESC "[3;5H" YELLOW_ON_BLUE "A" GREY "  " YELLOW_ON_BLUE "B" ESC "[1;1H" SHOW},
    // clang-format off
    {"far changes, colour kept", [](ScreenCells& f) { Put(f, 3, 5, 'A', 0x1E), Put(f, 4, 40, 'B', 0x1E); },
     HIDE ESC "[3;5H" YELLOW_ON_BLUE "A" ESC "[4;40H" "B" ESC "[1;1H" SHOW},
    // clang-format on
    {"box characters", [](ScreenCells& f) { Put(f, 1, 1, 0xC9, 0x07), Put(f, 1, 2, 0xCD, 0x07); },
     HIDE ESC "[1;1H" GREY "\u2554\u2550" ESC "[1;1H" SHOW},
    {"blinking bright white", [](ScreenCells& f) { Put(f, 2, 2, '*', 0x8F); },
     HIDE ESC "[2;2H" ESC "[0;97;40;5m*" ESC "[1;1H" SHOW},
    {"bottom-right cell without scrolling", [](ScreenCells& f) { Put(f, 25, 80, 'Z', 0x70); },
     HIDE ESC "[25;80H" ESC "[0;30;47m" ESC "[?7lZ" ESC "[?7h" ESC "[1;1H" SHOW},
    {"cursor moves", [](ScreenCells& f) { f.cursorRow = 12, f.cursorColumn = 34; }, ESC "[12;34H"},
    {"cursor clamped", [](ScreenCells& f) { f.cursorRow = 30, f.cursorColumn = 81; }, ESC "[25;80H"},
    {"cursor hidden", [](ScreenCells& f) { f.cursorShown = false; }, HIDE},
    {"cells drawn, cursor hidden", [](ScreenCells& f) { Put(f, 9, 9, 'x', 0x07), f.cursorShown = false; },
     HIDE ESC "[9;9H" GREY "x"},
};

}  // namespace

TEST(RenderFrame, SendsOnlyWhatChanged) {
  for (const DiffCase& c : kDiffs) {
    SCOPED_TRACE(c.name);
    ScreenCells last = Blank(), now = Blank();
    c.change(now);
    EXPECT_EQ(c.bytes, RenderFrame(&last, now));
  }
}

TEST(RenderFrame, CursorShownAgainWithoutCellChanges) {
  ScreenCells last = Blank(), now = Blank();
  // The terminal's cursor is hidden already, so no HIDE is expected in either output, but SHOW has
  // to come last.
  last.cursorShown = false;
  now.cursorRow = 5;
  EXPECT_EQ(ESC "[5;1H" SHOW, RenderFrame(&last, now));
  Put(now, 2, 2, 'q', 0x07);
  EXPECT_EQ(ESC "[2;2H" GREY "q" ESC "[5;1H" SHOW, RenderFrame(&last, now));
}

TEST(RenderFrame, UnknownTerminalIsClearedAndDrawnWhole) {
  ScreenCells now = Blank();
  Put(now, 1, 80, 0xBB, 0x1E);
  std::string expected = HIDE ESC "[0m" ESC "[2J";
  for (int row = 1; row <= kScreenRows; ++row) {
    // The colour carries over from row to row: row 2 names grey again because row 1 ended in
    // yellow on blue, and the rows below need no colour. In row 25 the last space is sent with
    // autowrap off.
    expected += ESC "[" + std::to_string(row) + ";1H";
    if (row == 1)
      expected += GREY + std::string(79, ' ') + YELLOW_ON_BLUE "\u2557";
    else if (row == 2)
      expected += GREY + std::string(80, ' ');
    else if (row == kScreenRows)
      expected += std::string(79, ' ') + ESC "[?7l " ESC "[?7h";
    else
      expected += std::string(80, ' ');
  }
  expected += ESC "[1;1H" SHOW;
  EXPECT_EQ(expected, RenderFrame(nullptr, now));
}

TEST(SgrOfAttribute, PcColoursInAnsiOrder) {
  // 0xCC takes apart into blink 0x80, background 4, which is ANSI 41, and foreground 0xC, bright
  // red, ANSI 91. The attributes are int so that a failure prints a number, not a character.
  const std::pair<int, const char*> kCases[] = {
      {0x07, GREY},
      {0x01, ESC "[0;34;40m"},
      {0x02, ESC "[0;32;40m"},
      {0x03, ESC "[0;36;40m"},
      {0x04, ESC "[0;31;40m"},
      {0x05, ESC "[0;35;40m"},
      {0x06, ESC "[0;33;40m"},
      {0x08, ESC "[0;90;40m"},
      {0x1F, ESC "[0;97;44m"},
      {0x4E, ESC "[0;93;41m"},
      {0x70, ESC "[0;30;47m"},
      {0xCC, ESC "[0;91;41;5m"},
  };
  for (const auto& [attribute, sgr] : kCases)
    EXPECT_EQ(sgr, SgrOfAttribute(static_cast<uint8_t>(attribute))) << attribute;
}

// Random frames, replayed on the model terminal: what it shows must be the frame, and
// it must never scroll.
TEST(RenderFrame, ReplayedFramesMatchOnAModelTerminal) {
  std::mt19937 random(1993);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  ModelTerminal terminal;
  ScreenCells last = Blank();
  // Characters start at 1, because the model turns a sent space into 0x20 and could not give back
  // a 0.
  for (uint16_t& cell : last.cells) cell = static_cast<uint16_t>(pick(0, 255) << 8 | pick(1, 255));
  terminal.Feed(RenderFrame(nullptr, last));
  ASSERT_EQ(last, terminal.screen);
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    ScreenCells now = last;
    for (int n = pick(0, 40); n > 0; --n) {
      int row = pick(1, kScreenRows), column = pick(1, kScreenColumns), length = pick(1, 12);
      uint8_t attribute = static_cast<uint8_t>(pick(0, 255));
      // Cuts the run at the right edge, beyond which Put would write into the next row.
      for (int k = 0; k < length && column + k <= kScreenColumns; ++k)
        Put(now, row, column + k, static_cast<uint8_t>(pick(1, 255)), attribute);
    }
    // Random runs seldom reach this corner, so it is changed on purpose in about a quarter of the
    // steps.
    if (pick(0, 3) == 0)
      Put(now, 25, 80, static_cast<uint8_t>(pick(1, 255)), static_cast<uint8_t>(pick(0, 255)));
    if (pick(0, 2) == 0) now.cursorRow = pick(1, kScreenRows), now.cursorColumn = pick(1, kScreenColumns);
    if (pick(0, 5) == 0) now.cursorShown = !now.cursorShown;
    terminal.Feed(RenderFrame(&last, now));
    ASSERT_FALSE(terminal.scrolled);
    ASSERT_EQ(now.cells, terminal.screen.cells);
    ASSERT_EQ(now.cursorShown, terminal.screen.cursorShown);
    // With the cursor hidden the renderer sends no final position, so the model's cursor may rest
    // behind the last cell drawn.
    if (now.cursorShown) {
      ASSERT_EQ(now.cursorRow, terminal.screen.cursorRow);
      ASSERT_EQ(now.cursorColumn, terminal.screen.cursorColumn);
    }
    // The model now shows this frame, which makes it the base for the next difference.
    last = now;
  }
}

}  // namespace lintel
