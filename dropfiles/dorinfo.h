// SPDX-License-Identifier: MIT
// DORINFOx.DEF: reader and writer.
#pragma once

namespace lintel {

void ReadDorinfo();
void WriteDorinfo();

}  // namespace lintel
