// SPDX-License-Identifier: MIT
// Key parser on the sysop terminal's bytes, read in pieces at moving times: keys are one
// character or NUL and a scan code, and the partial sequence and the queue stay bounded.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_platform.h"
#include "terminal/key_parser.h"

using namespace lintel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  KeyParser parser(input.ConsumeIntegral<uint8_t>());
  int64_t nowMs = 0;
  while (input.remaining_bytes() > 0) {
    parser.Feed(input.ConsumeRandomLengthString(24), nowMs);
    nowMs += input.ConsumeIntegralInRange(0, 2 * kEscapeMilliseconds);
    parser.Expire(nowMs);
    Check(parser.PendingBytes() <= kMaxSequenceBytes);
    Check(parser.QueuedKeys() <= kMaxQueuedKeys);
    int pending = parser.PendingMilliseconds(nowMs);
    Check(pending >= -1 && pending <= kEscapeMilliseconds);
    if (input.ConsumeBool()) {
      while (parser.HasKey()) {
        std::string key = parser.TakeKey();
        Check(key.size() == 1 || (key.size() == 2 && key[0] == '\0'));
      }
    }
  }
  return 0;
}
