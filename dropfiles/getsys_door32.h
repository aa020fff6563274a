// Reader of DOOR32.SYS.
#pragma once

void ReadDoor32Sys();
