// Drop-file readers: each sets DropFileKind, then fills the caller record from the file
// named by Caller.DropFilePath.
#pragma once

#include <string>

/// Stops with error 53 at location (after "Error reading System File!!") unless the
/// file can be opened for reading.
void CheckDropFileExists(const std::string& path, int location);

void ReadPcboardSys();
void ReadUsersSys();
void ReadPcboardDat();
void ReadDoorSys();
void ReadUserinfoDat();
void ReadDorinfo();
void ReadCallinfoBbs();
void ReadChainTxt();
void ReadSfdoorsDat();
void ReadGtuserBbs();
void ReadTribbsSys();
void ReadDoor32Sys();
