// SPDX-License-Identifier: MIT
// Input from the caller and the sysop. Every wait of a door is a GetInput: while it waits
// the watchdogs run (carrier loss, the time limit, keyboard inactivity) and the sysop's
// keys act (chat, shell, time and level); a watchdog that fires ends the session.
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

/// Waits for an answer from the caller or the sysop (Enter ends it) and returns it, as
/// InputResult() does until the next GetInput; "-1" after the timeout. May end the
/// session through a watchdog, and then does not return.
const std::string& GetInput(const InputOptions& options);
/// The answer of the last GetInput.
const std::string& InputResult();
/// "Press (ENTER) to Continue" on row 23, and waits for it.
void PressEnter();

}  // namespace lintel
