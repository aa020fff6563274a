// SPDX-License-Identifier: MIT
#include "dropfiles/caller_record.h"

namespace lintel {

CallerRecord Caller;

}  // namespace lintel
