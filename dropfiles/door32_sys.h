// SPDX-License-Identifier: MIT
// DOOR32.SYS: reader and writer.
#pragma once

namespace lintel {

void ReadDoor32Sys();
void WriteDoor32Sys();

}  // namespace lintel
