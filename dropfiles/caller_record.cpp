/*
 * Gives the header's extern Caller its one definition, constructed before main runs.
 */
#include "dropfiles/caller_record.h"

CallerRecord Caller;
