// SPDX-License-Identifier: MIT
// Rules every text drop file shares: the table of lines a reader takes its fields
// from, numbers read as the leading numeric literal of a line, the "Y" test, and the
// writer that builds the file's lines (each ended by CR LF) and replaces the file whole.
// Line numbers count from 1; blanks are the space character.
//
// A family whose writer replaces the file keeps what it does not know: its reader passes
// &Caller.DropExtras to ReadLineTable, which keeps the byte-order mark and the lines past
// the table; its writer ends with ReplaceFile(path, Caller.DropExtras), which puts them
// back after its own lines. A last line the family writes only when not empty is written
// (empty) when extra lines follow, so that they keep their line numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/text_family_fields.h"

namespace lintel {

enum class LineTrim { kBoth, kNone };

/// The lines a reader took from its drop file, numbered from 1.
class LineTable {
 public:
  LineTable(std::vector<std::string> lines, int maxCount);
  /// Line number (from 1); the empty text for a line the file did not have.
  const std::string& operator[](int number) const;
  /// How many lines the file had, up to the maximum count asked for.
  int LinesRead() const { return static_cast<int>(lines_.size()); }

 private:
  std::vector<std::string> lines_;
  int maxCount_;
};

/// The most lines past a family's table a reader keeps for its writer. Each is held to
/// TextInput::kMaxLineLength bytes, so the extras stay within 2 MB whatever the file.
/// Lines past these are not read, and so not written back.
constexpr int kMaxExtraLines = 256;

/// The UTF-8 byte-order mark that some editors and BBS packages put before line 1.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// Opens the file for reading (shared), reads up to maxCount lines, stopping early at
/// its end, and closes it. kBoth trims blanks at both ends of every line. With extras,
/// also keeps there whether the file began with a byte-order mark and up to
/// kMaxExtraLines lines after line maxCount, as read (untrimmed). Failures are
/// RuntimeFailures of the platform (53, 70, ...), thrown with the location in force;
/// extras is then left as it was.
LineTable ReadLineTable(const std::string& path, int maxCount, LineTrim trim = LineTrim::kBoth,
                        DropFileExtras* extras = nullptr);

std::string TrimBlanks(std::string_view text);
std::string TrimLeadingBlanks(std::string_view text);
std::string TrimTrailingBlanks(std::string_view text);

/// The leading numeric literal of text: blanks skipped, an optional sign, digits with an
/// optional decimal point and fraction, up to the first other character; 0 without one.
/// Rounded to the nearest integer, halves to even. Magnitudes beyond kNumberCeiling
/// (a line of 100 000 digits, say) give kNumberCeiling with the sign, so callers clamp.
int64_t LeadingNumber(std::string_view text);
constexpr int64_t kNumberCeiling = int64_t{1} << 53;

/// Values beyond the width are clamped to its range, never wrapped.
int16_t ClampToInt16(int64_t value);
int32_t ClampToInt32(int64_t value);
/// LeadingNumber stored in a field of that width.
int16_t Int16Of(std::string_view text);
int32_t Int32Of(std::string_view text);

/// The text without its control characters (bytes 0 to 31 and 127); code page 437
/// characters 128 to 255 stay. For drop-file texts on their way to a caller or DRIFT.DAT.
std::string WithoutControlCharacters(std::string_view text);

/// Letters a-z made A-Z; every other byte as it is.
std::string ToUpperAscii(std::string_view text);

/// The "Y" test: the whole line is "Y" (upper case).
bool IsY(std::string_view line);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

/// Characters 1..count, and the last count characters (the whole text when shorter).
std::string_view LeftOf(std::string_view text, size_t count);
std::string_view RightOf(std::string_view text, size_t count);

/// Port number of a "COM1"-style text: the number after its first three characters.
int16_t ComPortOf(std::string_view text);
/// Whether a port number can be a COM port (1 to 15); else the family goes local.
bool IsComPortInRange(int16_t port);

/// Minutes since midnight of an "HH:MM" text: number of its first two characters times
/// 60 plus number of its last two.
int16_t MinutesOfTimeText(std::string_view text);
/// Two decimal digits with a leading zero (values 0..99; larger ones give their last two).
std::string TwoDigits(int value);
/// "HH:MM", two digits each.
std::string TimeText(int hour, int minute);
/// The clock's time of day "HH:MM" and date "MM-DD-YY", two digits each.
std::string CurrentTimeText();
std::string TodayDateText();
/// Sets LogonTimeText to the clock's "HH:MM" and LogonMinutes from it.
void SetLogonTimeFromClock();
/// A local logon: no port (ComPort 0), LocalMode 1, ConnectSpeed "LOCAL".
void GoLocal();

/// CALLINFO.BBS line 2, read and written by one table: "0" 2400, "1" 300, "2" 1200,
/// "3" 9600, "4" 19200, "5" LOCAL. A text in no row passes unchanged either way.
std::string CallinfoSpeedOfCode(std::string_view code);
std::string CallinfoCodeOfSpeed(std::string_view speed);

/// Decimal without leading blank; a negative number with a leading "-".
std::string NumberText(int64_t value);

/// The lines of a drop file being written, each ended by CR LF.
class DropFileWriter {
 public:
  void Line(std::string_view text);
  void Number(int64_t value);
  /// "Y" when on, else "N".
  void YesNo(bool on);
  const std::string& Content() const { return content_; }
  /// Replaces the file whole with the lines written, and what the reader kept: the
  /// byte-order mark before them and the extra lines after them. A failure (disk full,
  /// access denied) is a RuntimeFailure with the location in force; the old file stays intact.
  void ReplaceFile(const std::string& path, const DropFileExtras& extras) const;

 private:
  std::string content_;
};

}  // namespace lintel
