#include "screen/display.h"

namespace lintel {

OutputState Output;

}  // namespace lintel
