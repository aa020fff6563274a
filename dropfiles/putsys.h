// Drop-file writers: each writes the caller record back into Caller.DropFilePath.
#pragma once

void WritePcboardSys();
void WriteUsersSys();
void WriteDoorSys();
void WriteUserinfoDat();
void WriteDorinfo();
void WriteCallinfoBbs();
void WriteSfdoorsDat();
void WriteTribbsSys();
void WriteDoor32Sys();
