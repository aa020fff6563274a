// SPDX-License-Identifier: MIT
// UTF-8 from a caller (LINTEL_CHARSET=utf-8) and from driftcfg's sysop: the same code page
// 437 bytes whatever the reads' boundaries, never more bytes than came in, and every text
// sent out as UTF-8 reads back as it went.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_platform.h"
#include "terminal/caller_charset.h"
#include "terminal/cp437.h"

using namespace lintel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t cut = data[0] % (bytes.size() + 1);

  Utf8Decoder whole;
  std::string once;
  whole.Decode(bytes, once);
  Check(once.size() <= bytes.size());

  Utf8Decoder pieces;
  std::string twice;
  pieces.Decode(bytes.substr(0, cut), twice);
  pieces.Decode(bytes.substr(cut), twice);
  Check(once == twice);

  Check(Utf8TextToCp437(bytes).size() <= bytes.size());

  std::string utf8 = Cp437TextToUtf8(bytes);
  Utf8Decoder back;
  std::string cp437;
  back.Decode(utf8, cp437);
  Check(cp437 == bytes);
  Check(Utf8TextToCp437(utf8) == bytes);
  return 0;
}
