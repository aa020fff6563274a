// CALLINFO.BBS: reader and writer.
#pragma once

void ReadCallinfoBbs();
void WriteCallinfoBbs();
