// SPDX-License-Identifier: MIT
// The PC keyboard's extended keys: the BIOS gave a 0 byte and then the key's scan code.
// A key travels through the program as those two bytes (ExtendedKey); the framework's
// key code is the same two bytes read as one number, the 0 low (KeyCode).
#pragma once

#include <cstdint>
#include <string>

namespace lintel {

// clang-format off
// Cursor and editing keys.
constexpr uint8_t kScanUp       = 0x48;
constexpr uint8_t kScanDown     = 0x50;
constexpr uint8_t kScanLeft     = 0x4B;
constexpr uint8_t kScanRight    = 0x4D;
constexpr uint8_t kScanHome     = 0x47;
constexpr uint8_t kScanEnd      = 0x4F;
constexpr uint8_t kScanPageUp   = 0x49;
constexpr uint8_t kScanPageDown = 0x51;
constexpr uint8_t kScanInsert   = 0x52;
constexpr uint8_t kScanDelete   = 0x53;
constexpr uint8_t kScanShiftTab = 0x0F;
// Ctrl-@ (the NUL byte) is an extended key on the PC.
constexpr uint8_t kScanCtrlAt   = 0x03;
// Function keys: F1-F10 in a row, F11 and F12 apart.
constexpr uint8_t kScanF1       = 0x3B;
constexpr uint8_t kScanF2       = 0x3C;
constexpr uint8_t kScanF3       = 0x3D;
constexpr uint8_t kScanF4       = 0x3E;
constexpr uint8_t kScanF5       = 0x3F;
constexpr uint8_t kScanF6       = 0x40;
constexpr uint8_t kScanF7       = 0x41;
constexpr uint8_t kScanF8       = 0x42;
constexpr uint8_t kScanF9       = 0x43;
constexpr uint8_t kScanF10      = 0x44;
constexpr uint8_t kScanF11      = 0x85;
constexpr uint8_t kScanF12      = 0x86;

// Alt+letter gives the scan code of the letter's key, a to z.
constexpr uint8_t kLetterScanCodes[26] = {
    0x1E,  // a
    0x30,  // b
    0x2E,  // c
    0x20,  // d
    0x12,  // e
    0x21,  // f
    0x22,  // g
    0x23,  // h
    0x17,  // i
    0x24,  // j
    0x25,  // k
    0x26,  // l
    0x32,  // m
    0x31,  // n
    0x18,  // o
    0x19,  // p
    0x10,  // q
    0x13,  // r
    0x1F,  // s
    0x14,  // t
    0x16,  // u
    0x2F,  // v
    0x11,  // w
    0x2D,  // x
    0x15,  // y
    0x2C,  // z
};
// clang-format on

/// The scan code Alt gives with this letter (either case).
constexpr uint8_t AltScanCode(char letter) { return kLetterScanCodes[(letter | 0x20) - 'a']; }

/// The key as the keyboard hands it on: "\0" + scan code.
inline std::string ExtendedKey(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

/// The framework's key code of an extended key.
constexpr int32_t KeyCode(uint8_t scanCode) { return scanCode * 256; }

}  // namespace lintel
