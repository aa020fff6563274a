// SPDX-License-Identifier: MIT
// CALLINFO.BBS: reader and writer.
#pragma once

namespace lintel {

void ReadCallinfoBbs();
void WriteCallinfoBbs();

}  // namespace lintel
