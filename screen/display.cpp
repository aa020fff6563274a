// SPDX-License-Identifier: MIT
// DisplayText and its companions: one text to both screens, ANSI-positioned and
// coloured for the caller as the caller's flags allow, with the inline colour codes
// turned into ANSI colour sequences (coloured form) or removed (plain form).
// Positions in the comments count from 1, as the design does; the code indexes from 0.
// The local screen gets the very bytes the caller gets, through its console device.
#include "screen/display.h"

#include <algorithm>

#include "dropfiles/caller_record.h"
#include "platform/platform.h"
#include "platform/serial_line.h"
#include "platform/steps.h"
#include "terminal/local_screen.h"

namespace lintel {

namespace {

// Seven characters for the foreground piece and three for the background. BlinkEdit cuts and
// patches by these offsets, so Output.Esc must stay one byte and the entries of each table in
// AnsiColour the same width.
constexpr int kSequenceLength = 10;  // Esc "[i;3f;4bm"
constexpr uint8_t kWhiteOnBlack = 0x0F;

AfterClearHook afterClearHook = nullptr;

// The markers and their colours; "*" takes 8 off.
int MarkerColour(char c) {
  // The values are the bright colours 9 to 15, so taking 8 off gives the dark ones 1 to 7. The -1
  // for other characters is what IsMarker tests.
  switch (c) {
    case '@':
      return 11;
    case '^':
      return 12;
    case '|':
      return 13;
    case '{':
      return 14;
    case '}':
      return 15;
    case '~':
      return 9;
    case '`':
      return 10;
    default:
      return -1;
  }
}

bool IsMarker(char c) { return MarkerColour(c) >= 0; }
bool IsPrefix(char c) { return c == '*' || c == '%'; }

std::string ColourSequence(int16_t fg, int16_t bg) {
  std::string fgPiece, bgPiece;
  AnsiColour(fg, bg, fgPiece, bgPiece);
  return fgPiece + bgPiece;
}

// Makes the colour sequence at the start of s blink. A bright foreground keeps its "1"
// in a first copy, as a second sequence cannot add blinking without a reset otherwise.
void BlinkEdit(std::string& s, int16_t fg) {
  if (fg >= 0 && fg <= 7) {
    // Index 2 is the intensity digit after Esc and "[": "[0;34;40m" becomes "[5;34;40m". The "0"
    // that would have reset older attributes is lost, so ScanCodePairs puts a reset in front.
    s[2] = '5';
  } else {
    // For fg 12 on 0 the result is "[1;31;40m" followed by "[5;31;40m", each with its Esc. An fg
    // outside 0..15 also comes here, which fits the bright white AnsiColour gives it.
    s.insert(0, s, 0, kSequenceLength);
    s[kSequenceLength + 2] = '5';
  }
}

void EraseFirst(std::string& s, char c) {
  size_t at = s.find(c);
  if (at != std::string::npos) s.erase(at, 1);
}

// Replaces every marker pair of the coloured form by its colour sequences and takes
// the pairs' markers out of the plain form.
void ScanCodePairs(std::string& coloured, std::string& plain, int16_t fg, int16_t bg, int16_t blink) {
  const std::string reset = Output.Esc + "[0m";
  size_t p = 0;
  while (p < coloured.size()) {
    char c = coloured[p];
    size_t q = IsMarker(c) ? coloured.find(c, p + 1) : std::string::npos;
    // A marker without a partner further on stays in the text as an ordinary character.
    if (q == std::string::npos) {
      ++p;
      continue;
    }
    EraseFirst(plain, c);
    // The second call may find nothing: StripCodePrefixes has already taken an opening marker that
    // had a prefix.
    EraseFirst(plain, c);
    int16_t k = static_cast<int16_t>(MarkerColour(c));
    bool spanBlinks = false;
    // Where the kept text ends. It moves back over the prefixes below so that they are not shown.
    size_t headLength = p;
    std::string before2 = p >= 2 ? coloured.substr(p - 2, 2) : std::string();
    if (before2 == "%*" || before2 == "*%") {
      headLength = p - 2;
      spanBlinks = true;
      // Both prefixes, in either order: "*%@" turns 11 into 3 and blinks.
      k -= 8;
    } else if (p >= 1 && coloured[p - 1] == '*') {
      headLength = p - 1;
      k -= 8;
    } else if (p >= 1 && coloured[p - 1] == '%') {
      headLength = p - 1;
      spanBlinks = true;
    }
    // The reset after the span also ends the text's own colour and blinking, so both are set up
    // again for what follows the closing marker.
    std::string tail = ColourSequence(fg, bg) + coloured.substr(q + 1);
    if (blink != 0) BlinkEdit(tail, fg);
    std::string span = ColourSequence(k, bg) + coloured.substr(p + 1, q - p - 1);
    if (spanBlinks) BlinkEdit(span, k);
    coloured = coloured.substr(0, headLength) + reset + span + reset + tail;
    ++p;  // one past the opening marker: inside the reset, which holds no marker
  }
}

// Letter case 1 raises and -1 lowers; other values change nothing. Only ASCII letters are touched,
// so accented code page 437 letters keep their case.
void ToCase(std::string& text, int16_t letterCase) {
  for (char& c : text) {
    if (letterCase == 1 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (letterCase == -1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

void SendToCaller(const std::string& bytes) {
  if (!bytes.empty()) Pf().line->Send(bytes);
}

}  // namespace

void AnsiColour(int16_t fg, int16_t bg, std::string& fgPiece, std::string& bgPiece) {
  static const char* const kForeground[16] = {"[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;",
                                              "[0;33;", "[0;37;", "[1;30;", "[1;34;", "[1;32;", "[1;36;",
                                              "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
  static const char* const kBackground[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  LocationMarker marker(4468);
  if (Caller.ColourOn == 0) {
    fg = 15;
    bg = 0;
  }
  marker.Set(4469);
  // The tables are in PC colour order, not ANSI order: fg 12 on bg 1 gives "[1;31;" and "44m".
  // Numbers out of range fall back to white on black instead of indexing past a table.
  fgPiece = Output.Esc + (fg >= 0 && fg <= 15 ? kForeground[fg] : kForeground[15]);
  marker.Set(4470);
  bgPiece = bg >= 0 && bg <= 7 ? kBackground[bg] : kBackground[0];
  marker.Set(4471);
}

// The marker goes together with its prefix: "*@hi@" becomes "hi@", and the closing marker is left
// to ScanCodePairs.
void StripCodePrefixes(std::string& text, int start) {
  // This is the length before erasing. The text shrinks under the loop, so both tests below check
  // the current size again.
  const int length = static_cast<int>(text.size());
  for (int p = std::max(start, 1); p <= length; ++p) {
    size_t i = static_cast<size_t>(p - 1);
    if (i + 3 <= text.size() && IsPrefix(text[i]) && IsPrefix(text[i + 1]) && text[i] != text[i + 1] &&
        IsMarker(text[i + 2]))
      text.erase(i, 3);
    if (i + 2 <= text.size() && IsPrefix(text[i]) && IsMarker(text[i + 1])) text.erase(i, 2);
  }
}

// Two forms are built side by side: the coloured one may be sent, while the plain one gives the
// width on screen for centring and for advancing the column.
void DisplayText(const std::string& textIn, const DisplayOptions& options) {
  auto [fg, bg, blink, beep, row, column, newLine, centre, letterCase, codes] = options;
  LocationMarker marker(4444);
  if (row != 0) Output.CurrentRow = row;
  if (column != 0) Output.CurrentColumn = column;

  marker.Set(4445);
  std::string text = textIn;
  ToCase(text, letterCase);

  marker.Set(4446);
  std::string coloured = ColourSequence(fg, bg) + text;
  if (blink != 0) BlinkEdit(coloured, fg);

  marker.Set(4448);
  std::string plain = text;

  marker.Set(4449);
  if (codes != 0) {
    size_t star = plain.find('*'), percent = plain.find('%');
    if (star != std::string::npos || percent != std::string::npos) {
      int start = star != std::string::npos && percent != std::string::npos
                      ? static_cast<int>(std::min(star, percent)) + 1
                      : 1;
      StripCodePrefixes(plain, start);
    }
    if (Output.SkipCodeScanOnce == 0) ScanCodePairs(coloured, plain, fg, bg, blink);
  }

  marker.Set(4450);
  Output.CurrentRow = std::clamp<int16_t>(Output.CurrentRow, 1, kTextRows);
  Output.CurrentColumn = std::clamp<int16_t>(Output.CurrentColumn, 1, kTextColumns);

  marker.Set(4455);
  // Twenty visible characters leave a gap of 60 and start at column 30. A text longer than 80
  // keeps its column.
  if (centre == 1 && plain.size() <= static_cast<size_t>(kTextColumns)) {
    int gap = kTextColumns - static_cast<int>(plain.size());
    Output.CurrentColumn = static_cast<int16_t>(gap > 1 ? gap / 2 : 1);
  }

  marker.Set(4456);
  std::string output;
  if (Caller.AnsiOn != 0) {
    output = Output.Esc + "[" + std::to_string(Output.CurrentRow) + ";" +
             std::to_string(Output.CurrentColumn) + "f" + (Caller.ColourOn != 0 ? coloured : plain) +
             Output.Esc + "[0m";
  } else {
    output = plain;
  }

  marker.Set(4457);
  if (Caller.LocalDisplayOn != 0) {
    // Needed when ANSI is off, as the plain output then carries no position of its own.
    Pf().screen->SetCursor(Output.CurrentRow, Output.CurrentColumn);
    Pf().screen->WriteConsole(output);
  }

  marker.Set(4464);
  if (Caller.LocalMode == 0) {
    // Added after the local write, so the bell goes to the caller alone.
    if (beep != 0) output += '\a';
    SendToCaller(output);
  }

  marker.Set(4465);
  // From column 75, ten characters give 80, not 85; the row does not advance for a long text.
  Output.CurrentColumn = static_cast<int16_t>(
      std::min<size_t>(Output.CurrentColumn + plain.size(), static_cast<size_t>(kTextColumns)));

  marker.Set(4475);
  if (newLine != 0) NewLines(1);

  marker.Set(4476);
  Pf().screen->SetColour(kWhiteOnBlack);

  marker.Set(4477);
  // The flag covers one call and is cleared even when that call had codes off.
  Output.SkipCodeScanOnce = 0;
}

void NewLines(int16_t count) {
  LocationMarker marker(9913);
  if (count < 1) return;
  for (int line = 0; line < count; ++line) {
    BetweenSteps();
    if (Caller.LocalMode == 0) SendToCaller(Output.CrLf);
    if (Caller.LocalDisplayOn != 0) Pf().screen->LineEnd();
    ++Output.CurrentRow;
    if (Output.CurrentRow > kTextRows) {
      // From row 22, a count of 2 reaches 23, then 24: the caller gets this extra line end and the
      // row returns to 23.
      if (Caller.LocalMode == 0 && !Output.LastAnswerWasEnter) SendToCaller(Output.CrLf);
      Output.CurrentRow = kTextRows;
    }
  }
  Output.CurrentColumn = 1;
}

void SetAfterClearHook(AfterClearHook hook) { afterClearHook = hook; }

void ClearScreen(int16_t bg) {
  LocationMarker marker(9902);
  Output.CurrentRow = 1;
  Output.CurrentColumn = 1;
  // Folds 8..31 onto the eight backgrounds, so 20 becomes 4. Negative values pass through and
  // AnsiColour makes them black.
  if (bg >= 8 && bg <= 15)
    bg -= 8;
  else if (bg >= 16 && bg <= 23)
    bg -= 16;
  else if (bg >= 24 && bg <= 31)
    bg -= 24;
  else if (bg > 31)
    bg = 0;
  std::string clear = ColourSequence(15, bg) + Output.Esc + "[2J";
  BetweenSteps();
  // A caller without ANSI gets a form feed instead of the clear sequence.
  if (Caller.LocalMode == 0) SendToCaller(Caller.AnsiOn != 0 ? clear : std::string("\f"));
  if (Caller.LocalDisplayOn != 0) {
    BetweenSteps();
    Pf().screen->SetCursor(1, 1);
    Pf().screen->WriteConsole(clear + "\r\n");
    // Must come after the clear, which would wipe whatever the hook paints.
    if (afterClearHook != nullptr) afterClearHook();
  }
}

}  // namespace lintel
