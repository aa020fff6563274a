// Input from both sides with the session's watchdogs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// The most characters an answer holds: what 21 screen lines of 80 columns hold. A stored
/// text longer than that is shown cut to it.
constexpr size_t kMaxAnswerLength = 21 * 80;

/// Waits for an answer from the caller or the sysop; leaves it in Input.InputResult
/// ("-1" after timeoutSeconds). May end the session through a watchdog.
void GetInput(int16_t maxLength, int32_t timeoutSeconds, int16_t echoFg, int16_t echoBg, int16_t autoEnter,
              const std::string& prompt, int16_t promptFg, int16_t promptBg, int16_t promptRow,
              int16_t promptColumn, int16_t echo);
void PressEnter();
void CheckSessionLimits(int32_t& lastKeyTime);
void ResetPort();
[[noreturn]] void CarrierLost();
/// First byte + 256 * second byte; a missing byte counts as 0.
int32_t KeyCodeOf(const std::string& key);
