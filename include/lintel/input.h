// Input from the caller and the sysop. Every wait of a door is a GetInput: while it waits
// the watchdogs run (carrier loss, the time limit, keyboard inactivity) and the sysop's
// keys act (chat, shell, time and level); a watchdog that fires ends the session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lintel {

/// The most characters an answer holds.
constexpr size_t kMaxAnswerLength = 21 * 80;

struct InputOptions {
  int16_t maxLength = 0;       // 0: up to kMaxAnswerLength
  int32_t timeoutSeconds = 0;  // 0: none; the answer is then "-1"
  int16_t echoFg = 15, echoBg = 0;
  bool autoEnter = false;  // the answer ends by itself at maxLength
  std::string prompt = {};  // shown first, colour codes acted on
  int16_t promptFg = 15, promptBg = 0;
  int16_t promptRow = 0, promptColumn = 0;  // 0: the output position
  bool echo = true;                         // what is typed is shown
};

/// Waits for an answer (Enter ends it) and returns it; "-1" after the timeout.
const std::string& GetInput(const InputOptions& options = {});
/// The answer of the last GetInput.
const std::string& InputResult();
/// "Press (ENTER) to Continue" on row 23, and waits for it.
void PressEnter();

}  // namespace lintel
