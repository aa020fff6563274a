// SPDX-License-Identifier: MIT
#include "platform/platform.h"

namespace lintel {

namespace {
// Its pointers are all null until InstallPlatform runs.
Platform installed;
}

Platform& Pf() { return installed; }
// Copies pointers, not services: these must outlive their use through Pf(). A reference obtained
// earlier from Pf() sees the new set.
void InstallPlatform(const Platform& platform) { installed = platform; }

// Clock, files, screen, system and waiter come from references; line, keyboard, watch and handover
// may stay null.
Platform BuildPlatform(const PlatformServices& services) {
  Platform platform;
  platform.clock = &services.clock;
  platform.files = &services.files;
  platform.line = services.line;
  platform.screen = &services.screen;
  platform.keyboard = services.keyboard;
  platform.system = &services.system;
  platform.waiter = &services.waiter;
  platform.watch = services.watch;
  platform.handover = services.handover;
  platform.commandLine = services.commandLine;
  platform.callerOnStandardStreams = services.callerOnStandardStreams;
  return platform;
}

}  // namespace lintel
