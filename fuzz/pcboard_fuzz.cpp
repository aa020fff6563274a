// SPDX-License-Identifier: MIT
// Fuzz target of the PCBoard readers and writers: any PCBOARD.SYS, users file, USERS.SYS
// and PCBOARD.DAT must end in a run-time failure, the program's end, or records read and
// written back without a byte outside them touched. Built with -DDRIFT_FUZZ=ON (clang).

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/pcboard.h"
#include "fuzz/fuzz_platform.h"
#include "platform/failure.h"

using namespace lintel;

namespace {
constexpr const char* kPcboardSys = "C:\\PCB\\PCBOARD.SYS";
constexpr const char* kUsersSys = "C:\\PCB\\USERS.SYS";
constexpr const char* kPcboardDat = "C:\\PCB\\PCBOARD.DAT";
constexpr const char* kUsersFile = "C:\\PCB\\USERS";

std::string ValidPcboardDat() {
  std::string text;
  for (int line = 1; line <= 119; ++line) text += (line == 29 ? std::string(kUsersFile) : "X") + "\r\n";
  return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  FuzzPlatform platform;
  FakeFiles& files = platform.files;

  bool kindTwo = input.ConsumeBool();
  files.Put(kPcboardDat, input.ConsumeBool() ? input.ConsumeRandomLengthString(4000) : ValidPcboardDat());
  files.Put(kPcboardSys, input.ConsumeRandomLengthString(300));
  if (kindTwo) files.Put(kUsersSys, input.ConsumeRandomLengthString(400));
  const std::string users = input.ConsumeRandomLengthString(2000);
  files.Put(kUsersFile, users);
  Caller.DropFilePath = kindTwo ? kUsersSys : kPcboardSys;
  try {
    kindTwo ? ReadUsersSys() : ReadPcboardSys();
  } catch (const RuntimeFailure&) {
    return 0;
  } catch (const ProgramExit&) {
    return 0;
  }

  Caller.SecurityLevel = input.ConsumeIntegral<int32_t>();
  Caller.PageLength = input.ConsumeIntegral<int16_t>();
  Caller.SysopTimeAdjust = input.ConsumeIntegral<int16_t>();
  Caller.SysopNextFlag = input.ConsumeRandomLengthString(3);
  Caller.LastCallDate = input.ConsumeRandomLengthString(10);
  Caller.ExpirationDate = input.ConsumeRandomLengthString(10);
  const std::string pcboardSys = files.Get(kPcboardSys), usersSys = files.Get(kUsersSys);
  try {
    kindTwo ? WriteUsersSys() : WritePcboardSys();
  } catch (const RuntimeFailure&) {
    __builtin_trap();  // every record was read, so writing back cannot fail here
  }
  // Only the caller's record of the users file changes; the binary files keep their size.
  Check(files.Get(kUsersFile).size() == users.size());
  size_t at = static_cast<size_t>(Caller.UserRecordNumber - 1) * 400;
  Check(files.Get(kUsersFile).substr(0, at) == users.substr(0, at));
  Check(files.Get(kUsersFile).substr(at + 400) == users.substr(at + 400));
  Check(files.Get(kPcboardSys).size() == pcboardSys.size());
  Check(files.Get(kUsersSys).size() == usersSys.size());
  return 0;
}
