// Writers of the PCBoard families: only their own fields, each record in place.
#pragma once

void WritePcboardSys();
void WriteUsersSys();
