/*
 * Passes the process arguments straight to RunDriftcfg, whose result becomes the exit status.
 */
#include "config/driftcfg.h"

int main(int argc, char** argv) { return RunDriftcfg(argc, argv); }
