// Fields that only the text drop-file families (DOOR.SYS, USERINFO.DAT, DORINFOx.DEF,
// CALLINFO.BBS, CHAIN.TXT, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS) keep for their writers.
#pragma once

#include <cstdint>
#include <string>

struct TextFamilyFields {};
