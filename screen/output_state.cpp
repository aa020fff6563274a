/*
 * Defines the one output position and flag set shared by the display procedures.
 */
#include "screen/display.h"

OutputState Output;
