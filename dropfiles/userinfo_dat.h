// SPDX-License-Identifier: MIT
// USERINFO.DAT: reader and writer; start-up reads the DOOR.SYS beside it first.
#pragma once

namespace lintel {

void ReadUserinfoDat();
void WriteUserinfoDat();

}  // namespace lintel
