// Readers of the text drop files: each sets DropFileKind, then fills the caller record
// from the file named by Caller.DropFilePath.
#pragma once

void ReadDoorSys();
void ReadUserinfoDat();
void ReadDorinfo();
void ReadCallinfoBbs();
void ReadChainTxt();
void ReadSfdoorsDat();
void ReadGtuserBbs();
void ReadTribbsSys();
