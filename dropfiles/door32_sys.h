// DOOR32.SYS: reader and writer.
#pragma once

void ReadDoor32Sys();
void WriteDoor32Sys();
