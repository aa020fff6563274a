// SPDX-License-Identifier: MIT
// Shared rules of the text drop files: line tables, numbers, whole-file writes.
#include "dropfiles/text_rules.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

#include "dropfiles/caller_record.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace lintel {

// Carries drop files between text on disk and typed values. ReadLineTable loads a file into a
// LineTable, readers take lines from it by number, and LeadingNumber with the clamping helpers
// turns them into integers. DropFileWriter goes the other way: it collects lines in memory and
// passes the result to the platform in a single ReplaceWhole call. What lies outside the table
// travels from reader to writer in a DropFileExtras. SetLogonTimeFromClock and GoLocal write to
// the shared Caller record.
LineTable::LineTable(std::vector<std::string> lines, int maxCount)
    : lines_(std::move(lines)), maxCount_(maxCount) {}

// Returns a reference, so the empty text is a static that outlives the call; a reference to a real
// line lives only as long as the table.
const std::string& LineTable::operator[](int number) const {
  static const std::string kEmpty;
  if (number < 1 || number > maxCount_ || number > LinesRead()) return kEmpty;
  return lines_[static_cast<size_t>(number - 1)];
}

static_assert(kMaxExtraLines * TextInput::kMaxLineLength <= 2 * 1024 * 1024,
              "the lines a reader keeps for its writer stay within 2 MB");

LineTable ReadLineTable(const std::string& path, int maxCount, LineTrim trim, DropFileExtras* extras) {
  std::vector<std::string> lines;
  DropFileExtras kept;
  {
    std::unique_ptr<TextInput> input = Pf().files->OpenInput(path);
    while (static_cast<int>(lines.size()) < maxCount && !input->AtEnd()) {
      std::string line = input->ReadLine();
      lines.push_back(trim == LineTrim::kBoth ? TrimBlanks(line) : std::move(line));
    }
    if (extras != nullptr) {
      while (static_cast<int>(kept.lines.size()) < kMaxExtraLines && !input->AtEnd())
        kept.lines.push_back(input->ReadLine());
      kept.byteOrderMark = input->HadByteOrderMark();
    }
  }  // closed here, before any field is taken
  // Assigned only once all reading has succeeded; an exception above leaves the caller's extras
  // untouched.
  if (extras != nullptr) *extras = std::move(kept);
  return LineTable(std::move(lines), maxCount);
}

std::string TrimLeadingBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimTrailingBlanks(std::string_view text) {
  size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string TrimBlanks(std::string_view text) { return TrimLeadingBlanks(TrimTrailingBlanks(text)); }

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Works on the digits without floating point. "-3.5 min" gives whole 3, the odd half rounds up to
// 4, and the sign applied last makes it -4.
int64_t LeadingNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // The whole part saturates instead of overflowing; once past the ceiling the value
  // is beyond every field's width and the fraction no longer matters.
  int64_t whole = 0;
  // Capped at 2^53 after each digit, whole times ten plus nine still fits in 64 bits, so the next
  // step cannot overflow.
  for (; at < text.size() && IsDigit(text[at]); ++at)
    whole = std::min(kNumberCeiling, whole * 10 + (text[at] - '0'));
  // Rounding on the decimal digits themselves keeps halves exact (2.5 is 2, not 2.4999).
  if (at < text.size() && text[at] == '.' && whole < kNumberCeiling) {
    ++at;
    if (at < text.size() && IsDigit(text[at])) {
      char first = text[at++];
      bool beyondHalf = false;
      // Only a nonzero digit after the first lifts a 5 above the half: 2.500 is still a tie, 2.501
      // is not.
      for (; at < text.size() && IsDigit(text[at]); ++at)
        if (text[at] != '0') beyondHalf = true;
      // A tie rounds up only from an odd whole part: 2.5 stays 2, 3.5 becomes 4, and 2.51 becomes
      // 3 because it is past the half.
      if (first > '5' || (first == '5' && (beyondHalf || whole % 2 == 1))) ++whole;
    }
  }
  return negative ? -whole : whole;
}

// Clamps before narrowing, so 40000 becomes 32767 instead of wrapping to a negative number.
int16_t ClampToInt16(int64_t value) {
  return static_cast<int16_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int16_t Int16Of(std::string_view text) { return ClampToInt16(LeadingNumber(text)); }
int32_t Int32Of(std::string_view text) { return ClampToInt32(LeadingNumber(text)); }

std::string WithoutControlCharacters(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes 128 to 255 would compare as negative and be dropped as control
    // characters without this conversion.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) kept += c;
  }
  return kept;
}

std::string ToUpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool IsY(std::string_view line) { return line == "Y"; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  // Sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

std::string_view LeftOf(std::string_view text, size_t count) { return text.substr(0, count); }

std::string_view RightOf(std::string_view text, size_t count) {
  // The length test keeps the unsigned subtraction from wrapping, which would make substr throw.
  return text.size() <= count ? text : text.substr(text.size() - count);
}

// substr(3) throws on a text shorter than three characters, hence the test. "COM2" gives 2; "COM"
// gives 0, which IsComPortInRange rejects.
int16_t ComPortOf(std::string_view text) { return Int16Of(text.size() > 3 ? text.substr(3) : ""); }

bool IsComPortInRange(int16_t port) { return port >= 1 && port <= 15; }

int16_t MinutesOfTimeText(std::string_view text) {
  // "13:45" gives 13 * 60 + 45 = 825. "9:05" also works: its left part "9:" stops at the colon,
  // giving 545.
  return ClampToInt16(int64_t{Int16Of(LeftOf(text, 2))} * 60 + Int16Of(RightOf(text, 2)));
}

std::string TwoDigits(int value) {
  std::string digits = std::to_string(value % 100);
  return digits.size() < 2 ? "0" + digits : digits;
}

std::string TimeText(int hour, int minute) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  return text;
}

std::string CurrentTimeText() {
  LocalDateTime now = Pf().clock->Now();
  return TimeText(now.hour, now.minute);
}

std::string TodayDateText() {
  LocalDateTime now = Pf().clock->Now();
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", now.month, now.day, now.year % 100);
  return text;
}

void SetLogonTimeFromClock() {
  Caller.LogonTimeText = CurrentTimeText();
  // Derived from the stored text rather than a second clock reading, so the two fields cannot
  // disagree.
  Caller.LogonMinutes = MinutesOfTimeText(Caller.LogonTimeText);
}

void GoLocal() {
  Caller.ComPort = 0;
  Caller.LocalMode = 1;
  Caller.ConnectSpeed = "LOCAL";
}

namespace {
// A speed's position is its code, so reordering changes what files mean. A new row also needs the
// upper digit in CallinfoSpeedOfCode raised.
constexpr std::string_view kCallinfoSpeeds[] = {"2400", "300", "1200", "9600", "19200", "LOCAL"};
}  // namespace

std::string CallinfoSpeedOfCode(std::string_view code) {
  if (code.size() == 1 && code[0] >= '0' && code[0] <= '5')
    return std::string(kCallinfoSpeeds[code[0] - '0']);
  return std::string(code);
}

std::string CallinfoCodeOfSpeed(std::string_view speed) {
  for (size_t code = 0; code < std::size(kCallinfoSpeeds); ++code)
    if (speed == kCallinfoSpeeds[code]) return std::string(1, static_cast<char>('0' + code));
  return std::string(speed);
}

std::string NumberText(int64_t value) { return std::to_string(value); }

void DropFileWriter::Line(std::string_view text) {
  content_.append(text);
  content_.append("\r\n");
}

void DropFileWriter::Number(int64_t value) { Line(NumberText(value)); }

void DropFileWriter::YesNo(bool on) { Line(on ? "Y" : "N"); }

void DropFileWriter::ReplaceFile(const std::string& path, const DropFileExtras& extras) const {
  // With nothing kept by the reader, the content goes out directly, without a second copy.
  if (!extras.byteOrderMark && extras.lines.empty()) return Pf().files->ReplaceWhole(path, content_);
  DropFileWriter whole;
  if (extras.byteOrderMark) whole.content_ = kByteOrderMark;
  whole.content_ += content_;
  // The writer's own lines already end in CR LF, so the first extra starts on a fresh line; each
  // extra gets the same ending.
  for (const std::string& line : extras.lines) whole.Line(line);
  Pf().files->ReplaceWhole(path, whole.content_);
}

}  // namespace lintel
