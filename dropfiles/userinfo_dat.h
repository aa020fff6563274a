// USERINFO.DAT: reader and writer; start-up reads the DOOR.SYS beside it first.
#pragma once

void ReadUserinfoDat();
void WriteUserinfoDat();
