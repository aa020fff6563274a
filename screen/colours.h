// SPDX-License-Identifier: MIT
// Names for the PC colour numbers the output procedures take.
#pragma once

#include <cstdint>

#include "lintel/output.h"  // the colour numbers are the kit's public vocabulary

namespace lintel {

/// The attribute bytes written to the local screen directly are named beside it
/// (terminal/local_screen.h).

}  // namespace lintel
