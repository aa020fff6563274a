/*
 * Keeps one shared set of services, all null until InstallPlatform copies one in.
 */
#include "platform/platform.h"

namespace {
Platform installed;
}

Platform& Pf() { return installed; }
void InstallPlatform(const Platform& platform) { installed = platform; }
