// SPDX-License-Identifier: MIT
// The set of platform services, chosen once: main installs the real ones, a test
// fixture the fakes. No procedure asks which it has.
#pragma once

#include <string>

#include "platform/command_line.h"

namespace lintel {

class Clock;
class Files;
class SerialLine;
class LocalScreen;
class Keyboard;
class System;
class Waiter;
class Watch;
class LineHandover;

struct Platform {
  Clock* clock = nullptr;
  Files* files = nullptr;
  SerialLine* line = nullptr;
  LocalScreen* screen = nullptr;
  Keyboard* keyboard = nullptr;
  System* system = nullptr;
  Waiter* waiter = nullptr;
  /// Where viewers look in (driftwatch); nullptr for none.
  Watch* watch = nullptr;
  /// Takes over a line the drop file names by descriptor; null: the line stays as it is.
  LineHandover* handover = nullptr;
  /// The command line the door was started with, parsed once.
  CommandLine commandLine;
  /// The caller is on standard input and output: nothing may go to standard error.
  bool callerOnStandardStreams = false;
};

/// The services of one run, as whoever owns them holds them: the real ones (PosixPlatform),
/// a test's fakes, or the few a start-up check reads with (no line, no keyboard).
struct PlatformServices {
  Clock& clock;
  Files& files;
  LocalScreen& screen;
  System& system;
  Waiter& waiter;
  SerialLine* line = nullptr;
  Keyboard* keyboard = nullptr;
  Watch* watch = nullptr;
  LineHandover* handover = nullptr;
  CommandLine commandLine = {};
  bool callerOnStandardStreams = false;
};

/// The one way a Platform is filled, for the real services and the fakes alike.
Platform BuildPlatform(const PlatformServices& services);

Platform& Pf();
void InstallPlatform(const Platform& platform);

}  // namespace lintel
