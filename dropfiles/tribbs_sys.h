// SPDX-License-Identifier: MIT
// TRIBBS.SYS: reader and writer.
#pragma once

namespace lintel {

void ReadTribbsSys();
void WriteTribbsSys();

}  // namespace lintel
