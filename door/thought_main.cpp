#include "door/thought_main.h"

#include "platform/failure.h"

void ThoughtMain() { throw ProgramExit{0}; }
