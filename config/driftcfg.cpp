#include "config/driftcfg.h"

int RunDriftcfg(int, char**) { return 0; }
