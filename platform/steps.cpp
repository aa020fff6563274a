// SPDX-License-Identifier: MIT
#include "platform/steps.h"

#include <csignal>

namespace lintel {

namespace {
int currentLocation = 0;
StepHook betweenStepsHook = nullptr;
// A count, not a flag, so with nested holds the hook stays off until the outermost ends.
int stepsHeld = 0;
volatile sig_atomic_t carrierLostRaised = 0;
}  // namespace

int CurrentLocation() { return currentLocation; }
void ResetLocation() { currentLocation = 0; }

LocationMarker::LocationMarker(int number) : previous_(currentLocation) {
  currentLocation = number;
  BetweenSteps();
}

// Runs no hook, so leaving a stretch is not itself a point between steps.
LocationMarker::~LocationMarker() { currentLocation = previous_; }

void LocationMarker::Set(int number) {
  currentLocation = number;
  BetweenSteps();
}

void SetBetweenStepsHook(StepHook hook) { betweenStepsHook = hook; }

void BetweenSteps() {
  if (betweenStepsHook != nullptr && stepsHeld == 0) betweenStepsHook();
}

StepsHeld::StepsHeld() { ++stepsHeld; }
StepsHeld::~StepsHeld() { --stepsHeld; }

void RaiseCarrierLost() { carrierLostRaised = 1; }
bool CarrierLostRaised() { return carrierLostRaised != 0; }
void ClearCarrierLost() { carrierLostRaised = 0; }

}  // namespace lintel
