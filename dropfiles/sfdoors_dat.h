// SPDX-License-Identifier: MIT
// SFDOORS.DAT: reader and writer.
#pragma once

namespace lintel {

void ReadSfdoorsDat();
void WriteSfdoorsDat();

}  // namespace lintel
