// SPDX-License-Identifier: MIT
// The framework's program-wide state: input, sysop console and session.
#pragma once

#include <cstdint>
#include <string>

#include "framework/caller_escapes.h"

namespace lintel {

struct InputState {
  std::string InputResult;  // the answer of the last GetInput; "-1" after a timeout
  int16_t LastKeyCode = 0;
  int32_t LastKeyTime = 0;  // seconds since midnight of the last key
  int16_t NoNewlineAfterInput = 0;
  CallerEscapeFilter RemoteKeys;  // the caller's bytes, escape sequences taken out
};

struct ConsoleState {
  int16_t StatusLineOff = 0;
  int16_t HelpLineShown = 0;
  int16_t ChatActive = 0;
  std::string DoorStage = "start";  // where the door is, for the watch viewers
};

struct SessionState {
  std::string DoorName;
  std::string DoorVersion;
  int16_t UseFossil = 0;
  int16_t IrqNumber = 0;
  uint16_t FossilAnswer = 0;
  bool CarrierWatchArmed = false;
  bool InCarrierLost = false;
};

extern InputState Input;
extern ConsoleState Console;
extern SessionState Session;

/// Resets every program-wide state (caller record, output, input, console, session,
/// location number, carrier notification), so each test starts clean.
void ResetAllState();

}  // namespace lintel
