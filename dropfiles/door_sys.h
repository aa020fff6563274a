// DOOR.SYS: reader and writer.
#pragma once

void ReadDoorSys();
void WriteDoorSys();
