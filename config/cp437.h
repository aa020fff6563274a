// Code page 437 to UTF-8, for showing driftcfg's screen texts on a Linux terminal.
#pragma once

#include <string>
#include <string_view>

/// The UTF-8 form of code page 437 text; bytes below 128 pass unchanged.
std::string Cp437ToUtf8(std::string_view cp437);
