// SPDX-License-Identifier: MIT
#include "framework/watch_state.h"

#include "dropfiles/caller_record.h"
#include "framework/state.h"
#include "framework/status_line.h"
#include "platform/platform.h"
#include "platform/sysop_trace.h"
#include "platform/watch.h"

namespace lintel {

// Copies the caller record and console state into one snapshot for the viewers; a stage change
// publishes at once, and without a watch point publishing does nothing, so callers need no check.
void SetDoorStage(const std::string& stage) {
  Console.DoorStage = stage;
  PublishWatchState();
}

void PublishWatchState() {
  if (Pf().watch == nullptr) return;
  WatchState state;
  state.node = Caller.NodeNumber;
  state.caller = Caller.UserFullName;
  state.level = Caller.SecurityLevel;
  state.minutesLeft = Caller.TimeLeftMinutes;
  state.stage = Console.DoorStage;
  state.localDisplay = Caller.LocalDisplayOn != 0;
  state.statusRows = StatusRowBytes();
  Pf().watch->Publish(state);
}

void StartWatch() {
  // Comes first, so the node is already set if a failed Start is traced.
  SetTraceNode(Caller.NodeNumber);
  if (Pf().watch == nullptr) return;
  std::string whyNot;
  if (!Pf().watch->Start(Caller.NodeNumber, whyNot)) TraceForSysop("no watch socket: " + whyNot);
  PublishWatchState();
}

}  // namespace lintel
