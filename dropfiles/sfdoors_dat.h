// SFDOORS.DAT: reader and writer.
#pragma once

void ReadSfdoorsDat();
void WriteSfdoorsDat();
