// Code page 437, the PC's character set, to Unicode and back.
// Every text inside the program is code page 437; only the terminal renderer (and the
// keyboard, for characters the terminal sends as UTF-8) converts.
#pragma once

#include <cstdint>
#include <string_view>

/// The Unicode code point the PC screen shows for this byte: 0x00 as a blank, 0x01-0x1F
/// and 0x7F as the PC glyphs, 0x80-0xFF the standard table.
char32_t Cp437CodePoint(uint8_t character);

/// The same character as UTF-8 (one to three bytes); the view stays valid for the run.
std::string_view Cp437ToUtf8(uint8_t character);

/// The byte 0x80-0xFF that shows this code point, or -1 when there is none. Controls
/// and ASCII are not mapped back: a terminal sends those as themselves.
int Cp437FromCodePoint(char32_t codePoint);
