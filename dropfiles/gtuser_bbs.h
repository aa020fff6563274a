// SPDX-License-Identifier: MIT
// GTUSER.BBS: reader only; the BBS finds the file as it wrote it.
#pragma once

namespace lintel {

void ReadGtuserBbs();

}  // namespace lintel
