// SPDX-License-Identifier: MIT
// The one error trap, and the point between steps where carrier loss is acted on.
#pragma once

namespace lintel {

/// Runs the door's main flow with the trap armed: a run-time failure goes to
/// LogFatalError with its error and location numbers. Returns the exit code.
int RunWithErrorTrap(void (*mainFlow)());

/// Between two steps: runs CarrierLost when the notification is raised.
void ActOnCarrierNotification();

}  // namespace lintel
