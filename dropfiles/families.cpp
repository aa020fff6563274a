// SPDX-License-Identifier: MIT
#include "dropfiles/families.h"

#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/callinfo_bbs.h"
#include "dropfiles/chain_txt.h"
#include "dropfiles/door32_sys.h"
#include "dropfiles/door_sys.h"
#include "dropfiles/dorinfo.h"
#include "dropfiles/gtuser_bbs.h"
#include "dropfiles/pcboard.h"
#include "dropfiles/sfdoors_dat.h"
#include "dropfiles/tribbs_sys.h"
#include "dropfiles/userinfo_dat.h"

namespace lintel {

namespace {

// USERINFO.DAT extends the DOOR.SYS of its directory: that one is read first.
void ReadUserinfoDatAfterDoorSys() {
  // The 12 characters cut off are USERINFO.DAT itself: C:\BBS\USERINFO.DAT becomes
  // C:\BBS\DOOR.SYS. The path must be put back before the second reader runs, because that one
  // opens Caller.DropFilePath too and leaves the kind at kUserinfoDat.
  const std::string path = Caller.DropFilePath;
  Caller.DropFilePath = path.substr(0, path.size() - 12) + "DOOR.SYS";
  ReadDoorSys();
  Caller.DropFilePath = path;
  ReadUserinfoDat();
}

constexpr DropFileFamily kFamilies[] = {
    {"PCBOARD.SYS", 0, DropFileKind::kPcboardSys, ReadPcboardSys, WritePcboardSys, 11, false},
    {"USERS.SYS", 0, DropFileKind::kUsersSys, ReadUsersSys, WriteUsersSys, 12, false},
    {"DOOR.SYS", 0, DropFileKind::kDoorSys, ReadDoorSys, WriteDoorSys, 13, false},
    {"CALLINFO.BBS", 0, DropFileKind::kCallinfoBbs, ReadCallinfoBbs, WriteCallinfoBbs, 14, false},
    {"CHAIN.TXT", 0, DropFileKind::kChainTxt, ReadChainTxt, nullptr, 15, false},
    {"DORINFO", 12, DropFileKind::kDorinfo, ReadDorinfo, WriteDorinfo, 16, false},
    {"SFDOORS.DAT", 0, DropFileKind::kSfdoorsDat, ReadSfdoorsDat, WriteSfdoorsDat, 17, false},
    {"USERINFO.DAT", 0, DropFileKind::kUserinfoDat, ReadUserinfoDatAfterDoorSys, WriteUserinfoDat, 18, false},
    {"GTUSER.BBS", 0, DropFileKind::kGtuserBbs, ReadGtuserBbs, nullptr, 19, true},
    {"TRIBBS.SYS", 0, DropFileKind::kTribbsSys, ReadTribbsSys, WriteTribbsSys, 21, false},
    {"DOOR32.SYS", 0, DropFileKind::kDoor32Sys, ReadDoor32Sys, WriteDoor32Sys, 22, false},
};

}  // namespace

std::span<const DropFileFamily> DropFileFamilies() { return kFamilies; }

bool NamesFamily(std::string_view path, const DropFileFamily& family) {
  std::string_view name(family.name);
  // DORINFO1.DEF has 12 characters, so a directory called DORINFO higher up the path does not
  // match. A path shorter than that is searched whole.
  if (family.nameWithin > 0) {
    return path.substr(path.size() > family.nameWithin ? path.size() - family.nameWithin : 0).find(name) !=
           std::string_view::npos;
  }
  return path.ends_with(name);
}

const DropFileFamily* FamilyOfKind(DropFileKind kind) {
  for (const DropFileFamily& family : kFamilies)
    if (family.kind == kind) return &family;
  return nullptr;
}

bool IsPcboardFamily(DropFileKind kind) {
  return kind == DropFileKind::kPcboardSys || kind == DropFileKind::kUsersSys;
}

}  // namespace lintel
