// SPDX-License-Identifier: MIT
// The drop-file families: one row each, read by start-up (which reader a path calls for)
// and by session end (which writer puts the file back). A new family is one more row.
// Each family's reader and writer live in one file named after it (door_sys.cpp); the
// writers put back TimeLeftMinutes and MinutesUsed as the framework last recomputed them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lintel {

/// The family of the session's drop file, as its reader set it.
enum class DropFileKind : int16_t {
  kNone = 0,  // a local run
  kPcboardSys = 1,
  kUsersSys = 2,
  kDoorSys = 3,
  kCallinfoBbs = 4,
  kChainTxt = 5,
  kDorinfo = 6,
  kSfdoorsDat = 7,
  kUserinfoDat = 8,
  kGtuserBbs = 9,
  kTribbsSys = 10,
  kDoor32Sys = 11,
};

struct DropFileFamily {
  /// The name that ends the path (upper case, as the path is); with nameWithin, a text
  /// found anywhere in the path's last nameWithin characters instead.
  const char* name;
  size_t nameWithin;
  DropFileKind kind;
  /// Fills the caller record from Caller.DropFilePath and sets DropFileKind.
  void (*read)();
  /// Writes the caller record back; nullptr: the file is left as the BBS wrote it.
  void (*write)();
  /// The location number start-up runs under while it tests this family's name.
  int location;
  /// Lines 5 and 6 of the node configuration give the COM port and node number.
  bool portFromNodeConfig;
};

/// Every family, in the order start-up tests their names.
std::span<const DropFileFamily> DropFileFamilies();
/// Whether the path names this family's file.
bool NamesFamily(std::string_view path, const DropFileFamily& family);
/// Every family the door reads, as the sysop's messages list them.
inline constexpr const char* kFamilyNamesText =
    "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT, DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, "
    "GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS";
/// The row of a kind; nullptr for kNone or an unknown kind.
const DropFileFamily* FamilyOfKind(DropFileKind kind);
/// PCBOARD.SYS or USERS.SYS: the sysop's next-caller flag and key help belong to these.
bool IsPcboardFamily(DropFileKind kind);

}  // namespace lintel
