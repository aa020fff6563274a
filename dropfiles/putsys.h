// Writers of the text drop files: each writes the caller record back into
// Caller.DropFilePath.
#pragma once

void WriteDoorSys();
void WriteUserinfoDat();
void WriteDorinfo();
void WriteCallinfoBbs();
void WriteSfdoorsDat();
void WriteTribbsSys();
