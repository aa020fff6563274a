// Start-up from the command line, the node configuration file and the drop file.
#pragma once

#include <cstdint>

void DoorStartup();
void DetectAnsi();
/// Waits count seconds doing nothing else.
void WaitSeconds(int16_t count);
void GetDosVersion(int16_t& major, int16_t& minor);
