// SPDX-License-Identifier: MIT
#include "config/driftcfg.h"

using namespace lintel;

// Passes the arguments through; RunDriftcfg's result becomes the exit status.
int main(int argc, char** argv) { return RunDriftcfg(argc, argv); }
