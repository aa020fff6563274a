// SPDX-License-Identifier: MIT
#include "lintel/lintel.h"
#include "wall.h"

// Hands the door's name, version and main function to RunDoor.
int main(int argc, char** argv) { return lintel::RunDoor(argc, argv, {"oneliners", "1.0", OneLinersMain}); }
