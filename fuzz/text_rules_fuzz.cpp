// SPDX-License-Identifier: MIT
// The line table every text drop file is read through, and the number and time parsers
// applied to its lines: at most the lines asked for, trimmed when asked, numbers within
// the ceiling and clamped to their field's width.
#include <cstdint>
#include <string>

#include "dropfiles/text_rules.h"
#include "fuzz/fuzz_platform.h"
#include "platform/failure.h"

using namespace lintel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzPlatform platform;
  const int maxCount = data[0] & 0x3F;
  const LineTrim trim = (data[0] & 0x40) ? LineTrim::kNone : LineTrim::kBoth;
  platform.files.Put("DROP.TXT", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  LineTable table = ReadLineTable("DROP.TXT", maxCount, trim);
  Check(table.LinesRead() <= maxCount);
  for (int n = 0; n <= maxCount + 1; ++n) {
    const std::string& line = table[n];
    if (n < 1 || n > table.LinesRead()) Check(line.empty());
    if (trim == LineTrim::kBoth) Check(line == TrimBlanks(line));
    int64_t number = LeadingNumber(line);
    Check(number >= -kNumberCeiling && number <= kNumberCeiling);
    Check(Int16Of(line) == ClampToInt16(number));
    Check(Int32Of(line) == ClampToInt32(number));
    MinutesOfTimeText(line);
    ComPortOf(line);
    CallinfoCodeOfSpeed(CallinfoSpeedOfCode(line));
  }
  return 0;
}
