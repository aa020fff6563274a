// SPDX-License-Identifier: MIT
// driftdoor: the thought door on the kit's entry point.
#include "door/thought_main.h"
#include "lintel/lintel.h"

int main(int argc, char** argv) {
  return lintel::RunDoor(argc, argv, {"driftdoor", DRIFT_VERSION, lintel::ThoughtMain});
}
