// SPDX-License-Identifier: MIT
#include "screen/display.h"

namespace lintel {

OutputState Output;

}  // namespace lintel
