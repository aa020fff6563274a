// SPDX-License-Identifier: MIT
// GetInput and the watchdogs that run on every pass of its wait loop.
// Departures from the letter of the design, each mending a fault:
// - idle and timeout differences are taken modulo one day, so a prompt entered just
//   before midnight still times out;
// - an answer is bounded (only one without a maximum gets there): once 20 lines have
//   wrapped its last line takes nothing past column 79, and it never holds more than
//   kMaxAnswerLength, as text without a blank runs on at column 80; past that a
//   character is refused with the bell, as at a full field, and nothing typed is lost;
// - when local and remote keys arrive in one pass, an extended local key is never
//   appended to the answer (only characters 32..126 reach it);
// - with the local display off, a backspace still moves the output position back;
// - DEL (127) from the caller is a backspace, as 8 is, never a character of the answer;
// - a cursor-position report that comes after DetectAnsi's wait is not taken as keys.
#include "framework/input.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "dropfiles/caller_record.h"
#include "framework/activity_log.h"
#include "framework/session_end.h"
#include "framework/session_times.h"
#include "framework/startup.h"
#include "framework/state.h"
#include "framework/status.h"
#include "framework/sysop_console.h"
#include "framework/watch_state.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/serial_line.h"
#include "platform/steps.h"
#include "platform/sysop_trace.h"
#include "platform/waiter.h"
#include "screen/clreol.h"
#include "screen/display.h"
#include "screen/local_video.h"
#include "terminal/local_screen.h"

namespace lintel {

namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr size_t kMaxWrappedLines = 20;
// Idle seconds, both ends included, in which every pass resets the port.
constexpr std::pair<int32_t, int32_t> kResetWindows[] = {{50, 55}, {110, 115}};

bool ResetsPort() { return Caller.LocalMode == 0 || Caller.ConnectSpeed != "LOCAL"; }

int32_t SecondsSince(int32_t earlier) {
  int32_t difference = SecondsSinceMidnight() - earlier;
  return difference < 0 ? difference + kSecondsPerDay : difference;
}

// Linux telnet and most terminal programs send DEL for the Backspace key.
bool IsBackspace(const std::string& key) { return key == "\b" || key == "\x7f"; }
bool IsPrintable(const std::string& key) { return !key.empty() && static_cast<uint8_t>(key[0]) > 31; }
bool IsHigh(const std::string& key) { return !key.empty() && static_cast<uint8_t>(key[0]) > 127; }

// The wait of a pass ends at the start of the next second in which a pass acts with
// nothing typed: the status refresh at :00 and :30, each second of an idle-reset window,
// the keyboard timeout, the call's own timeout; the very next one when the time left has
// run out or the last key's time is to be taken again. This second's pass has run, so at
// least the next second; a pass the wait sleeps through would have done nothing but
// clear the refresh mark.
int64_t NextDuePassMs(int32_t entryTime, int32_t timeoutSeconds) {
  const LocalDateTime now = Pf().clock->Now();
  const int32_t second = SecondsOfDay(now);
  auto since = [second](int32_t earlier) { return (second - earlier + kSecondsPerDay) % kSecondsPerDay; };
  int32_t soonest = Caller.TimeLeftMinutes < 2 || Input.LastKeyTime < 1 ? 1 : 30 - second % 30;
  auto due = [&soonest](int32_t at, int32_t elapsed) {
    if (at > elapsed) soonest = std::min(soonest, at - elapsed);
  };
  int32_t idle = since(Input.LastKeyTime);
  if (ResetsPort()) {
    for (auto [first, last] : kResetWindows) {
      int32_t next = std::max(idle + 1, first);
      if (next <= last) due(next, idle);
    }
  }
  due(Pf().commandLine.options.inactivitySeconds + 1, idle);  // the keyboard timeout
  if (timeoutSeconds != 0) due(std::abs(timeoutSeconds) + 1, since(entryTime));
  return Pf().clock->SteadyMilliseconds() + int64_t{soonest} * 1000 - now.millisecond;
}

bool CallerBytesBuffered() {
  SerialLine* line = Pf().line;
  return line != nullptr && line->IsOpen() && line->InputBuffered();
}

void PlaceLocalCursor() { Pf().screen->SetCursor(Output.CurrentRow, Output.CurrentColumn); }

// While it lives, what goes to the caller waits for the loop's next sleep (or a bound),
// so the echoes of keys that came together leave in one write.
class HeldEchoes {
 public:
  HeldEchoes() : line_(Pf().line) { Hold(true); }
  ~HeldEchoes() { Hold(false); }
  HeldEchoes(const HeldEchoes&) = delete;
  HeldEchoes& operator=(const HeldEchoes&) = delete;
  void Hold(bool on) {
    if (line_ != nullptr) line_->HoldOutput(on);
  }
  /// What is held goes out now; what follows is held again.
  void Send() {
    Hold(false);
    Hold(true);
  }

 private:
  SerialLine* line_;
};

// The lines an answer has wrapped off, for one GetInput call.
struct WrappedLines {
  std::vector<std::string> lines;
  int length = 0;

  bool Full() const { return lines.size() == kMaxWrappedLines; }
  void Add(std::string line) {
    length += static_cast<int>(line.size());
    lines.push_back(std::move(line));
  }
  std::string PullBack() {
    std::string line = std::move(lines.back());
    lines.pop_back();
    length = 0;
    for (const std::string& held : lines) length += static_cast<int>(held.size());
    return line;
  }
};

// No room left in any answer: its length, or its last line once 20 lines have wrapped.
bool AnswerFull(const WrappedLines& wrapped, int length) {
  return length >= static_cast<int>(kMaxAnswerLength) ||
         (wrapped.Full() && Output.CurrentColumn >= kTextColumns);
}

void EraseLastKey(WrappedLines& wrapped, int startColumn) {
  std::string& result = Input.InputResult;
  if (!result.empty()) {
    if (Caller.LocalDisplayOn != 0) {
      LocalBackspace(Output.CurrentRow, Output.CurrentColumn);
    } else if (Output.CurrentColumn > 1) {
      --Output.CurrentColumn;
    } else if (Output.CurrentRow > 1) {
      --Output.CurrentRow;
      Output.CurrentColumn = kTextColumns;
    }
    if (Caller.LocalMode == 0) Pf().line->Send("\b \b");
    result.pop_back();
    PlaceLocalCursor();
    Pf().screen->ShowCursor(true);
  }
  if (result.empty() && !wrapped.lines.empty()) {
    bool firstLine = wrapped.lines.size() == 1;
    result = wrapped.PullBack();
    Output.CurrentColumn = static_cast<int16_t>(result.size() + (firstLine ? startColumn : 1));
    --Output.CurrentRow;
    DisplayText("", {.fg = kWhite, .row = Output.CurrentRow, .column = Output.CurrentColumn});
  }
}

void WordWrap(WrappedLines& wrapped, int16_t echoFg, int16_t echoBg) {
  std::string& result = Input.InputResult;
  if (Output.CurrentColumn < kTextColumns || wrapped.Full()) return;
  size_t space = result.rfind(' ');
  if (space == std::string::npos) return;
  int i = static_cast<int>(space) + 1;
  std::string tail = result.substr(space + 1);
  wrapped.Add(result.substr(0, space + 1));
  Output.CurrentColumn = static_cast<int16_t>(Output.CurrentColumn - static_cast<int>(result.size()) + i);
  Output.SkipCodeScanOnce = 1;
  DisplayText(
      std::string(tail.size(), ' '),
      {.fg = echoFg, .bg = echoBg, .row = Output.CurrentRow, .column = Output.CurrentColumn, .newLine = 1});
  Output.SkipCodeScanOnce = 1;
  DisplayText(tail, {.fg = echoFg, .bg = echoBg});
  result = tail;
}

}  // namespace

int32_t KeyCodeOf(const std::string& key) {
  int32_t first = key.empty() ? 0 : static_cast<uint8_t>(key[0]);
  int32_t second = key.size() < 2 ? 0 : static_cast<uint8_t>(key[1]);
  return first + 256 * second;
}

const std::string& GetInput(const InputOptions& options) {
  const auto& [maxLength, timeoutSeconds, echoFg, echoBg, autoEnter, prompt, promptFg, promptBg, promptRow,
               promptColumn, echo] = options;
  LocationMarker marker(9906);
  // However the call ends, the screen layer learns whether the answer is a lone Enter.
  struct AnswerFact {
    ~AnswerFact() { Output.LastAnswerWasEnter = Input.InputResult == "\r"; }
  } answerFact;
  Pf().screen->ShowCursor(true);
  Input.InputResult.clear();
  Input.LastKeyTime = SecondsSinceMidnight();
  const int32_t entryTime = SecondsSinceMidnight();
  WrappedLines wrapped;
  bool refreshed = false;
  const int startColumn = Output.CurrentColumn;
  DisplayText(prompt, {.fg = promptFg, .bg = promptBg, .row = promptRow, .column = promptColumn, .codes = 1});
  HeldEchoes heldEchoes;

  for (bool firstPass = true;; firstPass = false) {
    // Keys already here are taken without a wait (it would return at once).
    bool waited = firstPass;
    if (!firstPass && !Input.RemoteKeys.Ready() && !CallerBytesBuffered()) {
      int32_t before = SecondsSinceMidnight();
      int64_t until = std::min(NextDuePassMs(entryTime, timeoutSeconds), Input.RemoteKeys.HeldUntilMs());
      Pf().waiter->Wait(Waiter::kLine | Waiter::kKeyboard, until);
      if (SecondsSince(before) >= 2) refreshed = false;
      waited = true;
    }
    BetweenSteps();
    CheckSessionLimits(Input.LastKeyTime);
    if (SecondsSinceMidnight() % 30 == 0) {
      if (!refreshed) {
        RefreshStatus();
        PublishWatchState();
      }
      refreshed = true;
    } else {
      refreshed = false;
    }

    std::string remoteKey;
    if (Caller.LocalMode == 0) {
      if (Pf().line->CarrierLost()) CarrierLost();
      remoteKey = std::string(1, static_cast<char>(Input.RemoteKeys.TakeByte()));
      Input.LastKeyCode = static_cast<int16_t>(KeyCodeOf(remoteKey));
    }
    std::string localKey = Pf().keyboard->TakeKey();

    bool complete = false;
    if (IsBackspace(remoteKey) || localKey == "\b") {
      EraseLastKey(wrapped, startColumn);
    } else if (remoteKey == "\r" || localKey == "\r") {
      complete = true;
    } else if (IsPrintable(remoteKey) || IsPrintable(localKey)) {
      if (!IsHigh(remoteKey) && !IsHigh(localKey)) {
        Input.LastKeyTime = SecondsSinceMidnight();
        Output.SkipCodeScanOnce = 1;
        int length = static_cast<int>(Input.InputResult.size()) + wrapped.length;
        if ((maxLength > 0 && autoEnter == 0 && length == maxLength) || AnswerFull(wrapped, length)) {
          DisplayText("", {.fg = kWhite, .beep = 1});
        } else {
          const std::string& key = IsPrintable(localKey) ? localKey : remoteKey;
          if (echo == 1) DisplayText(key, {.fg = echoFg, .bg = echoBg});
          Output.SkipCodeScanOnce = 0;
          Input.InputResult += key;
          WordWrap(wrapped, echoFg, echoBg);
          length = static_cast<int>(Input.InputResult.size()) + wrapped.length;
          complete = maxLength > 0 && autoEnter == 1 && length >= maxLength;
        }
      }
    }

    // The echo goes out now, unless more keys are here to go out with theirs.
    if (!Input.RemoteKeys.Ready() && !CallerBytesBuffered()) heldEchoes.Send();
    // The viewers' state changes with the clock and the sysop's keys (published where they
    // act), never with the caller's: a burst of keys is not published key by key.
    if (waited) PublishWatchState();

    if (complete) {
      if (Input.NoNewlineAfterInput == 1) {
        Input.NoNewlineAfterInput = 0;
      } else {
        NewLines(1);
      }
      std::string whole;
      for (const std::string& line : wrapped.lines) whole += line;
      Input.InputResult = whole + Input.InputResult;
      return Input.InputResult;
    }

    if (!localKey.empty()) {
      Input.LastKeyTime = SecondsSinceMidnight();
      Input.LastKeyCode = static_cast<int16_t>(KeyCodeOf(localKey));
      heldEchoes.Hold(false);  // the sysop's key may hand the line over, or leave the door
      HandleSysopKey(KeyCodeOf(localKey));
      heldEchoes.Hold(true);
      if (Console.ChatActive == 1 && Input.InputResult == Output.Esc) return Input.InputResult;
    }

    if (timeoutSeconds != 0 && SecondsSince(entryTime) > std::abs(timeoutSeconds)) {
      Input.InputResult = "-1";
      return Input.InputResult;
    }
  }
}

void CheckSessionLimits(int32_t& lastKeyTime) {
  LocationMarker marker(9908);
  if (lastKeyTime < 1) lastKeyTime = SecondsSinceMidnight();
  int32_t idle = SecondsSince(lastKeyTime);
  // 300 seconds unless the long form's --inactivity says otherwise.
  const int32_t limit = Pf().commandLine.options.inactivitySeconds;
  if (idle > limit) {
    NewLines(2);
    std::string text = "Keyboard timeout after " + std::to_string(limit / 60) + "." +
                       std::to_string(limit % 60 * 100 / 60) + " minutes . . .";
    DisplayText(text, {.fg = kLightRed, .beep = 1, .newLine = 1, .centre = 1});
    TraceForSysop(text);
    LogActivity("keyboard timeout");
    WaitSeconds(3);
    EndSession("Y");
  }
  // --max-minutes caps the time in the door; the time left the BBS gets back is its own.
  const int16_t cap = Pf().commandLine.options.maxMinutes;
  const bool capReached = cap > 0 && Caller.MinutesInDoor >= cap;
  if (Caller.TimeLeftMinutes < 2 || capReached) {
    NewLines(1);
    DisplayText("Sorry, but your time has expired!", {.fg = kLightRed, .beep = 1, .newLine = 1, .centre = 1});
    TraceForSysop("Sorry, but your time has expired!");
    LogActivity("time expired");
    EndSession("Y");
  }
  PlaceLocalCursor();
  bool inWindow = std::any_of(std::begin(kResetWindows), std::end(kResetWindows),
                              [idle](auto window) { return idle >= window.first && idle <= window.second; });
  if (inWindow && ResetsPort()) ResetPort();
}

void ResetPort() {
  ArmCarrierWatch(false);
  Pf().line->Close();
  WaitSeconds(2);
  OpenSerialPort();
  if (!Pf().line->CarrierLost()) {
    ArmCarrierWatch(true);
    Caller.LocalMode = 0;
    return;
  }
  CarrierLost();
}

void CarrierLost() {
  Session.InCarrierLost = true;  // first: the marker below is a point between steps
  LocationMarker marker(9901);
  TraceForSysop("Carrier lost ... (" + Caller.UserFullName + ")");
  LogActivity("carrier lost");
  if (Caller.LocalDisplayOn != 0) {
    ClearScreen(kBlack);
    LocalScreen& screen = *Pf().screen;
    screen.SetCursor(10, 20);
    screen.SetColour(kLightRedOnBlack);
    screen.Print("Carrier lost ...");
    screen.SetColour(kLightCyanOnBlack);
    screen.Print(" Loading " + Caller.BbsName);
    screen.LineEnd();
  }
  EndSession("N");
}

void PressEnter() {
  LocationMarker marker(9904);
  if (Output.CurrentRow == kTextRows) {
    NewLines(1);
  } else {
    ClearToEndOfLine(kTextRows, 1, kBlack);
  }
  int16_t row = Output.CurrentRow, column = Output.CurrentColumn;
  if (Caller.AnsiOn != 0) {
    DisplayText(" Press (%}ENTER}) to Continue ",
                {.fg = kLightRed, .row = kTextRows, .column = 1, .centre = 1, .codes = 1});
  } else {
    if (Output.CurrentRow < kTextRows) NewLines(1);
    DisplayText(std::string(27, ' ') + " Press (ENTER) to Continue ", {.fg = kWhite, .newLine = 1});
  }
  Input.NoNewlineAfterInput = 1;
  GetInput({.maxLength = 1, .echoFg = kLightGreen, .autoEnter = 1, .promptFg = kLightCyan});
  if (Caller.AnsiOn != 0) {
    ClearToEndOfLine(kTextRows, 1, kBlack);
    Output.CurrentRow = row;
    Output.CurrentColumn = column;
  }
}

}  // namespace lintel
