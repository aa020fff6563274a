// TRIBBS.SYS: reader and writer.
#pragma once

void ReadTribbsSys();
void WriteTribbsSys();
