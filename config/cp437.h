// Code page 437 and UTF-8: driftcfg's screen texts shown on a Linux terminal, and the
// sysop's UTF-8 answers stored as the code page 437 the door shows its callers.
#pragma once

#include <string>
#include <string_view>

/// The UTF-8 form of code page 437 text; bytes below 128 pass unchanged.
std::string Cp437ToUtf8(std::string_view cp437);

/// The code page 437 form of UTF-8 text: ASCII passes unchanged, a character of the upper
/// half becomes its byte, any other character "?". A byte that is no part of a well-formed
/// UTF-8 character is taken as code page 437 already and kept, so answers written in code
/// page 437 by an older script still arrive as they were.
std::string Utf8ToCp437(std::string_view utf8);
