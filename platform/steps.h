// SPDX-License-Identifier: MIT
// Location numbers and the points between steps.
// A LocationMarker sets the number reported for failures in its stretch and puts the
// previous one back when the stretch ends. Where markers change, and at the start of
// every output and input step, BetweenSteps() runs the hook the framework installed
// (it acts on a raised carrier-lost notification there, never inside a step).
#pragma once

namespace lintel {

int CurrentLocation();
/// Forgets all markers (tests start clean).
void ResetLocation();

class LocationMarker {
 public:
  explicit LocationMarker(int number);
  ~LocationMarker();
  LocationMarker(const LocationMarker&) = delete;
  LocationMarker& operator=(const LocationMarker&) = delete;
  /// Moves on to the next numbered stretch of the same procedure.
  void Set(int number);

 private:
  int previous_;
};

using StepHook = void (*)();
void SetBetweenStepsHook(StepHook hook);
void BetweenSteps();

/// While one lives, BetweenSteps does nothing: for a stretch that must be done whole
/// before a raised notification is acted on (the next point between steps after it).
class StepsHeld {
 public:
  StepsHeld();
  ~StepsHeld();
  StepsHeld(const StepsHeld&) = delete;
  StepsHeld& operator=(const StepsHeld&) = delete;
};

// The carrier-lost notification: raised by the serial line (or a signal handler; the
// flag is async-signal-safe), taken down only by the framework.
void RaiseCarrierLost();
bool CarrierLostRaised();
void ClearCarrierLost();

}  // namespace lintel
