// Small text helpers of the framework: ASCII case, blanks, leading numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::string ToUpperAscii(std::string_view text);
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
/// The whole number a text begins with after blanks (optional sign, digits), 0 when none;
/// held to the range of int32.
int32_t LeadingNumber(std::string_view text);
int16_t ClampToInt16(int32_t value);
/// Two decimal digits with a leading zero (values 0..99).
std::string TwoDigits(int value);
