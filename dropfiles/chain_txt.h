// SPDX-License-Identifier: MIT
// CHAIN.TXT: reader only; the BBS finds the file as it wrote it.
#pragma once

namespace lintel {

void ReadChainTxt();

}  // namespace lintel
