// SPDX-License-Identifier: MIT
// The PCBoard families, PCBOARD.SYS and USERS.SYS: readers and writers.
#pragma once

namespace lintel {

void ReadPcboardSys();
void ReadUsersSys();
/// The users file's path (line 29) and the record of the caller; run by both readers.
void ReadPcboardDat();
void WritePcboardSys();
void WriteUsersSys();

}  // namespace lintel
