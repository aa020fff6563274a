// SPDX-License-Identifier: MIT
// The thought exchange: the last caller's thought, the question, two new lines, goodbye.
// The new thought replaces DRIFT.DAT whole, and only once both lines are in, so a
// session that ends in between keeps the old thought and no reader ever sees half a file.
#include "door/thought_main.h"

#include <string>

#include "lintel/lintel.h"

namespace lintel {
namespace {

const std::string kH = "\xCD";  // double horizontal line

std::string Frame(const char* left, const char* right, int width) {
  std::string line = left;
  for (int i = 0; i < width - 2; ++i) line += kH;
  return line + right;
}
std::string Top(int width) { return Frame("\xC9", "\xBB", width); }
std::string Bottom(int width) { return Frame("\xC8", "\xBC", width); }

// A text between two vertical lines, centred in width - 2 columns.
std::string Centred(const std::string& text, int width) {
  int inner = width - 2;
  int left = (inner - static_cast<int>(text.size())) / 2;
  return "\xBA" + std::string(left, ' ') + text + std::string(inner - left - text.size(), ' ') + "\xBA";
}

void Show(const std::string& text, int16_t fg, int16_t bg, int16_t row, int16_t column) {
  DisplayText(text, {.fg = fg, .bg = bg, .row = row, .column = column, .centre = 1});
}

struct StoredThought {
  std::string Author, Line1, Line2;
};

// A line written before answers were bounded, or by hand, is shown no longer than an
// answer can be: a few kilobytes to send, however long the file's line.
std::string Bounded(std::string line) {
  if (line.size() > kMaxAnswerLength) line.resize(kMaxAnswerLength);
  return line;
}

// Names come from drop files, which whoever registered on the BBS filled in, and DRIFT.DAT
// may predate this rule or be edited by hand: control characters in either would reach
// the caller's terminal as commands (retitling, clearing, ...), so they are dropped on
// the way into DRIFT.DAT and on the way to the caller.
StoredThought WithoutControls(StoredThought thought) {
  for (std::string* text : {&thought.Author, &thought.Line1, &thought.Line2})
    *text = WithoutControlCharacters(*text);
  return thought;
}

StoredThought ReadThought() {
  TextFile in("Drift.dat");
  StoredThought thought;
  thought.Author = Bounded(in.ReadLine());
  thought.Line1 = Bounded(in.ReadLine());
  thought.Line2 = Bounded(in.ReadLine());
  return thought;
}

void PaintThoughtScreen(const StoredThought& thought) {
  Show(Top(63), kBlack, kGrey, 2, 5);
  Show("\xBA           Driftletter  Version 1.0                          \xBA", kBlack, kGrey, 3, 5);
  Show(Centred("Copyright (C) 2026 The Driftletter Makers", 63), kBlack, kGrey, 4, 5);
  Show(Centred("Free for every BBS and every caller", 63), kBlack, kGrey, 5, 5);
  Show(Bottom(63), kBlack, kGrey, 6, 5);
  Show("Just A Thought From " + thought.Author + "!", kCyan, kBlack, 10, 8);
  Show(thought.Line1, kLightBlue, kBlack, 13, 9);
  Show(thought.Line2, kLightBlue, kBlack, 14, 10);
  Show(Top(40), kWhite, kRed, 19, 1);
  Show("\xBA Do You Want To leave A Thought [Y/N] \xBA", kWhite, kRed, 20, 1);
  Show(Bottom(40), kWhite, kRed, 21, 1);
}

// Clears rows 1 to 23 of the local screen only; the caller keeps the thought screen.
void ClearLocalTextArea() {
  if (TheCaller().LocalDisplayOn == 0) return;
  ClearLocalRows(1, kTextRows);
}

// One line of the thought: 75 seconds, red on black after a white-on-magenta "|".
InputOptions LineOptions(int16_t maxLength) {
  return {.maxLength = maxLength,
          .timeoutSeconds = 75,
          .echoFg = kRed,
          .echoBg = kBlack,
          .autoEnter = 1,
          .prompt = "|",
          .promptFg = kWhite,
          .promptBg = kMagenta,
          .promptRow = 6,
          .promptColumn = 1,
          .echo = 1};
}

void EntryBox(const char* middle) {
  Show(Top(54), kWhite, kGreen, 2, 1);
  Show(middle, kWhite, kGreen, 3, 1);
  Show(Bottom(54), kWhite, kGreen, 4, 1);
}

void TakeThought() {
  ClearLocalTextArea();
  std::string content = WithoutControlCharacters(TheCaller().UserFullName) + "\r\n";
  EntryBox("\xBA Enter Line 1 Of Your Thought Followed By  [ENTER]  \xBA");
  SetDoorStage("line 1");
  const std::string& line1 = GetInput(LineOptions(40));
  content += (line1.empty() ? "Why not leave a thought today!" : line1) + "\r\n";
  ClearLocalTextArea();
  EntryBox("\xBA Enter Line 2 Of Your Thought Followed By [ENTER]   \xBA");
  SetDoorStage("line 2");
  const std::string& line2 = GetInput(LineOptions(0));
  content += (line2.empty() ? std::string(30, '=') : line2) + "\r\n";
  ReplaceWhole("DRIFT.DAT", content);

  ClearScreen(kBlack);
  Show(Top(32), kWhite, kBrown, 2, 1);
  Show("\xBA Your Message Is Being Saved! \xBA", kWhite, kBrown, 3, 1);
  Show(Bottom(32), kWhite, kBrown, 4, 1);
  WaitSeconds(1);
}

void Farewell() {
  SetDoorStage("farewell");
  ClearScreen(kBlack);
  const char* lines[] = {
      nullptr,
      "\xBA          Thank Your For Using              \xBA",
      "\xBA       Driftletter V1.0                     \xBA",
      "\xBA       (C) 2026 The Driftletter Makers      \xBA",
      nullptr,
  };
  for (int i = 0; i < 5; ++i) {
    std::string text = lines[i] != nullptr ? lines[i] : (i == 0 ? Top(46) : Bottom(46));
    Show(text, kWhite, kBlue, static_cast<int16_t>(3 + i), 1);
  }
  WaitSeconds(1);
  ClearScreen(kBlack);
  EndSession(EndKind::kQuiet);
}

void RunThoughtFlow() {
  SetStatusLineOff(true);
  ClearScreen(kBlack);
  if (TheCaller().AnsiOn == 0) {
    ClearScreen(kBlack);
    EndSession(EndKind::kFarewell);
  }
  StoredThought thought = WithoutControls(ReadThought());
  ClearScreen(kBlack);
  PaintThoughtScreen(thought);
  SetDoorStage("question");
  // One key, not echoed, 75 seconds.
  const std::string& answer =
      GetInput({.maxLength = 1, .timeoutSeconds = 75, .echoFg = kBrown, .autoEnter = 1, .promptFg = kBlue});
  bool declines = answer.empty() || answer == "N" || answer == "n";
  if (!declines) TakeThought();
  Farewell();
}

}  // namespace

void ThoughtMain() {
  SetProgramIdentity("HARBORBELL", "1.0");
  DoorStartup();
  CloseNodeConfig();
  DetectAnsi();
  RunThoughtFlow();
  EndSession(EndKind::kQuiet);  // not reached: the flow always ends the session
}

}  // namespace lintel
