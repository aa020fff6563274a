// Small text helpers of the framework; blanks and numbers come from the drop-file rules.
#pragma once

#include <string>
#include <string_view>

#include "dropfiles/text_rules.h"

std::string ToUpperAscii(std::string_view text);
/// Two decimal digits with a leading zero (values 0..99).
std::string TwoDigits(int value);
