// SPDX-License-Identifier: MIT
// Code page 437, the PC's character set, to Unicode and back.
// Every text inside the program is code page 437; only the edges convert: the terminal
// renderer, the keyboard and the caller's line (for terminals that speak UTF-8), and
// driftcfg's screen and answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lintel {

/// The Unicode code point the PC screen shows for this byte: 0x00 as a blank, 0x01-0x1F
/// and 0x7F as the PC glyphs, 0x80-0xFF the standard table.
char32_t Cp437CodePoint(uint8_t character);

/// The same character as UTF-8 (one to three bytes); the view stays valid for the run.
std::string_view Cp437ToUtf8(uint8_t character);

/// The byte 0x80-0xFF that shows this code point, or -1 when there is none. Controls
/// and ASCII are not mapped back: a terminal sends those as themselves.
int Cp437FromCodePoint(char32_t codePoint);

/// The bytes with every byte 128-255 replaced by the UTF-8 form of its glyph; bytes 0-127
/// pass as they are (controls and escape sequences are never glyphs on the wire).
std::string Cp437TextToUtf8(std::string_view bytes);

/// UTF-8 text as code page 437: ASCII as it is, a character of the upper half as its
/// byte, any other character "?". A byte that is no part of a well-formed character is
/// taken as code page 437 already and kept, so text written in code page 437 by an older
/// script still arrives as it was.
std::string Utf8TextToCp437(std::string_view utf8);

}  // namespace lintel
