// SPDX-License-Identifier: MIT
// The door's state as the watch viewers see it: node, caller, level, minutes left,
// where the door is, whether the local display is on, and the status rows (the status
// line or the key help) as the sysop would see them even where the door paints none.
#pragma once

#include <string>

namespace lintel {

// Where the door is (Console.DoorStage).
inline constexpr const char* kStageQuestion = "question";
inline constexpr const char* kStageLine1 = "line 1";
inline constexpr const char* kStageLine2 = "line 2";
inline constexpr const char* kStageChat = "chat";
inline constexpr const char* kStageShell = "shell";
inline constexpr const char* kStageFarewell = "farewell";

/// Sets Console.DoorStage and tells the viewers.
void SetDoorStage(const std::string& stage);
/// Tells the viewers the state from the caller record (sent only when it changed).
void PublishWatchState();
/// After start-up, once the node number is known: the watch point starts taking viewers;
/// when it cannot, the reason goes to the system log and the door runs on.
void StartWatch();

}  // namespace lintel
