// SPDX-License-Identifier: MIT
// DOOR.SYS: reader and writer.
#pragma once

namespace lintel {

void ReadDoorSys();
void WriteDoorSys();

}  // namespace lintel
