// DORINFOx.DEF: reader and writer.
#pragma once

void ReadDorinfo();
void WriteDorinfo();
