// SPDX-License-Identifier: MIT
// Every text drop-file family's reader on any file a BBS (or an intruder) may leave, and
// its writer on what was read: a run-time failure or the program's end are answers; a
// crash, a hang or a failure to write back what was read is not. The family is chosen
// from the family table by the input's last byte; the PCBoard families have pcboard_fuzz.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/families.h"
#include "fuzz/fuzz_platform.h"
#include "platform/failure.h"

using namespace lintel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  FuzzPlatform platform;
  const auto families = DropFileFamilies();
  const DropFileFamily& family = families[input.ConsumeIntegralInRange<size_t>(0, families.size() - 1)];
  if (IsPcboardFamily(family.kind)) return 0;
  // The DOOR.SYS beside the file (USERINFO.DAT reads it first), then the file itself.
  platform.files.Put("C:\\BBS\\DOOR.SYS", input.ConsumeRandomLengthString(4000));
  const std::string path = std::string("C:\\BBS\\") + (family.nameWithin > 0 ? "DORINFO1.DEF" : family.name);
  platform.files.Put(path, input.ConsumeRemainingBytesAsString());
  Caller.DropFilePath = path;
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
