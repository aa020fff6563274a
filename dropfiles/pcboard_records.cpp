// SPDX-License-Identifier: MIT
// Byte helpers of the PCBoard record layouts. A field must lie inside its record (the
// readers check the lengths before any field is taken); should a mistake break that, a
// build without asserts still reads and writes no byte outside the record.
#include "dropfiles/pcboard_records.h"

#include <algorithm>
#include <cassert>

namespace lintel {

namespace {
// How many bytes of the field lie inside the record.
size_t InsideWidth(const std::string& record, size_t offset, size_t width) {
  assert(offset + width <= record.size());
  if (offset >= record.size()) return 0;
  // Cannot wrap, because offset is below the size here; offset 126 and width 4 in a 128-byte
  // record give 2.
  return std::min(width, record.size() - offset);
}

uint32_t GetLittleEndian(const std::string& record, size_t offset, size_t width) {
  uint32_t value = 0;
  size_t inside = InsideWidth(record, offset, width);
  // Goes from the last byte to the first, so bytes 34 12 (hex) give 0x1234; the cast to uint8_t
  // keeps a byte above 127 from sign-extending over the higher bits.
  for (size_t i = inside; i-- > 0;) value = (value << 8) | static_cast<uint8_t>(record[offset + i]);
  return value;
}

void PutLittleEndian(std::string& record, size_t offset, size_t width, uint32_t value) {
  size_t inside = InsideWidth(record, offset, width);
  for (size_t i = 0; i < inside; ++i) record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The characters from position start (from 1), count of them, as far as the text goes.
std::string Middle(std::string_view text, size_t start, size_t count) {
  // substr throws when its start lies past the end, so a short date gives an empty part here.
  if (start > text.size()) return {};
  return std::string(text.substr(start - 1, count));
}

}  // namespace

std::string FieldBytes(const std::string& record, RecordField field) {
  // The offset is capped too, since substr throws past the end even for a width of 0.
  return record.substr(std::min(field.offset, record.size()), InsideWidth(record, field.offset, field.width));
}

std::string FieldText(const std::string& record, RecordField field) {
  return TrimBlanks(FieldBytes(record, field));
}

std::string FieldTextNulsBlank(const std::string& record, RecordField field) {
  std::string bytes = FieldBytes(record, field);
  std::replace(bytes.begin(), bytes.end(), '\0', ' ');
  return TrimBlanks(bytes);
}

void PutText(std::string& record, RecordField field, std::string_view text) {
  size_t inside = InsideWidth(record, field.offset, field.width);
  for (size_t i = 0; i < inside; ++i) record[field.offset + i] = i < text.size() ? text[i] : ' ';
}

uint8_t GetByte(const std::string& record, size_t offset) {
  return static_cast<uint8_t>(GetLittleEndian(record, offset, 1));
}
int16_t GetInt16(const std::string& record, size_t offset) {
  // Narrowing through uint16_t keeps the bit pattern, so FF FF reads as -1.
  return static_cast<int16_t>(static_cast<uint16_t>(GetLittleEndian(record, offset, 2)));
}
int32_t GetInt32(const std::string& record, size_t offset) {
  return static_cast<int32_t>(GetLittleEndian(record, offset, 4));
}
void PutByte(std::string& record, size_t offset, uint8_t value) { PutLittleEndian(record, offset, 1, value); }
void PutInt16(std::string& record, size_t offset, int16_t value) {
  PutLittleEndian(record, offset, 2, static_cast<uint16_t>(value));
}
void PutInt32(std::string& record, size_t offset, int32_t value) {
  PutLittleEndian(record, offset, 4, static_cast<uint32_t>(value));
}

// Wraps rather than clamps: 40000 becomes -25536, the same two bytes in the file.
int16_t Low16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

uint8_t ClampToByte(int32_t value) { return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, 255)); }

int16_t FlagFromText(std::string_view text) { return text == "-1" ? -1 : 0; }
// Both results are two characters, the width of the PCBOARD.SYS flag fields.
std::string FlagText(int16_t flag) { return flag == -1 ? "-1" : " 0"; }

std::string CallDateFromYymmdd(std::string_view yymmdd) {
  // "240315" gives "03-15-24"; the dashes stay even when a part is empty.
  return Middle(yymmdd, 3, 2) + "-" + Middle(yymmdd, 5, 2) + "-" + Middle(yymmdd, 1, 2);
}

std::string YymmddFromCallDate(std::string_view mmddyy) {
  return Middle(mmddyy, 7, 2) + Middle(mmddyy, 1, 2) + Middle(mmddyy, 4, 2);
}

// "240315" gives 24 * 36525 / 100 = 8766, plus 15, plus 59 for March: 8840. Late years pass 32767,
// so the result is unsigned.
uint16_t DayNumberOf(std::string_view yymmdd) {
  static constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int year = ClampToInt16(LeadingNumber(Middle(yymmdd, 1, 2)));
  int month = ClampToInt16(LeadingNumber(Middle(yymmdd, 3, 2)));
  int day = ClampToInt16(LeadingNumber(Middle(yymmdd, 5, 2)));
  // Multiplying first keeps the quarter days: year 4 gives 1461, where 365 * 4 is 1460.
  int number = year * 36525 / 100 + day;
  // A month outside 1 to 12 adds nothing, which also keeps the table index in range.
  if (month >= 1 && month <= 12) number += kDaysBeforeMonth[month - 1];
  return static_cast<uint16_t>(number & 0xFFFF);
}

std::string SiblingPath(std::string_view path, size_t nameLength, std::string_view name) {
  // A path no longer than nameLength leaves just the name.
  std::string sibling(path.substr(0, path.size() > nameLength ? path.size() - nameLength : 0));
  return sibling + std::string(name);
}

std::string PcboardSysPathOf(std::string_view usersSysPath) {
  // 9 is the length of "USERS.SYS"; the path's ending is cut by length, not compared.
  return SiblingPath(usersSysPath, 9, "PCBOARD.SYS");
}

}  // namespace lintel
