// Input from both sides with the session's watchdogs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lintel {

/// The most characters an answer holds: what 21 screen lines of 80 columns hold. A stored
/// text longer than that is shown cut to it.
constexpr size_t kMaxAnswerLength = 21 * 80;

/// What GetInput asks for. Every member is 0 (the prompt empty) unless the call names it:
/// {.maxLength = 1, .echoFg = kLightGreen, .autoEnter = 1, .promptFg = kLightCyan}.
struct InputOptions {
  int16_t maxLength = 0;       // > 0: at most this many characters, wrapped lines included; else no limit
  int32_t timeoutSeconds = 0;  // 0: none; else "-1" once more than |timeoutSeconds| passed since the call
  int16_t echoFg = 0;          // colours of the echo (0..15, 0..7)
  int16_t echoBg = 0;
  int16_t autoEnter = 0;    // 1: complete at maxLength without Enter; 0: past it a bell, Enter ends
  std::string prompt = {};  // written at entry, colour codes honoured; empty still moves to its place
  int16_t promptFg = 0;
  int16_t promptBg = 0;
  int16_t promptRow = 0;  // where the prompt goes; 0 keeps CurrentRow / CurrentColumn
  int16_t promptColumn = 0;
  int16_t echo = 0;  // 1: what is typed is echoed on both screens; other: nothing is
};

/// Waits for an answer from the caller or the sysop; leaves it in Input.InputResult
/// ("-1" after timeoutSeconds). May end the session through a watchdog.
void GetInput(const InputOptions& options);
void PressEnter();
void CheckSessionLimits(int32_t& lastKeyTime);
void ResetPort();
[[noreturn]] void CarrierLost();
/// First byte + 256 * second byte; a missing byte counts as 0.
int32_t KeyCodeOf(const std::string& key);

}  // namespace lintel
