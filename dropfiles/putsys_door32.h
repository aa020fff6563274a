// Writer of DOOR32.SYS.
#pragma once

void WriteDoor32Sys();
