// Readers of the PCBoard families: PCBOARD.SYS and USERS.SYS, each with PCBOARD.DAT and
// the caller's record of the users file.
#pragma once

void ReadPcboardSys();
void ReadUsersSys();
/// The users file's path (line 29) and the record of the caller; run by both readers.
void ReadPcboardDat();
