// GTUSER.BBS: reader only; the BBS finds the file as it wrote it.
#pragma once

void ReadGtuserBbs();
