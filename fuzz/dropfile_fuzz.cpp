// Every text drop-file reader on any file a BBS (or an intruder) may leave, and the
// writer of its family on what was read: a run-time failure or the program's end are
// answers; a crash, a hang or a failure to write back what was read is not.
// The PCBoard binary families have pcboard_fuzz.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/getsys.h"
#include "dropfiles/putsys.h"
#include "fuzz/fuzz_platform.h"
#include "platform/failure.h"

namespace {
struct Family {
  const char* path;
  void (*read)();
  void (*write)();  // nullptr: left as the BBS wrote it
};

// USERINFO.DAT is read after the DOOR.SYS beside it, as start-up does.
void ReadUserinfoAfterDoorSys() {
  Caller.DropFilePath = "C:\\BBS\\DOOR.SYS";
  ReadDoorSys();
  Caller.DropFilePath = "C:\\BBS\\USERINFO.DAT";
  ReadUserinfoDat();
}

constexpr Family kFamilies[] = {
    {"C:\\BBS\\DOOR.SYS", ReadDoorSys, WriteDoorSys},
    {"C:\\BBS\\USERINFO.DAT", ReadUserinfoAfterDoorSys, WriteUserinfoDat},
    {"C:\\BBS\\DORINFO1.DEF", ReadDorinfo, WriteDorinfo},
    {"C:\\BBS\\CALLINFO.BBS", ReadCallinfoBbs, WriteCallinfoBbs},
    {"C:\\BBS\\CHAIN.TXT", ReadChainTxt, nullptr},
    {"C:\\BBS\\SFDOORS.DAT", ReadSfdoorsDat, WriteSfdoorsDat},
    {"C:\\BBS\\GTUSER.BBS", ReadGtuserBbs, nullptr},
    {"C:\\BBS\\TRIBBS.SYS", ReadTribbsSys, WriteTribbsSys},
    {"C:\\BBS\\DOOR32.SYS", ReadDoor32Sys, WriteDoor32Sys},
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  FuzzPlatform platform;
  const Family& family = kFamilies[input.ConsumeIntegralInRange<size_t>(0, std::size(kFamilies) - 1)];
  platform.files.Put("C:\\BBS\\DOOR.SYS", input.ConsumeRandomLengthString(4000));
  platform.files.Put(family.path, input.ConsumeRemainingBytesAsString());
  Caller.DropFilePath = family.path;
  try {
    family.read();
  } catch (const RuntimeFailure&) {
    return 0;
  } catch (const ProgramExit&) {
    return 0;
  }
  if (family.write == nullptr) return 0;
  try {
    family.write();
  } catch (const RuntimeFailure&) {
    __builtin_trap();  // the file was read, so it can be written back
  }
  return 0;
}
