// SPDX-License-Identifier: MIT
// The GTUSER.BBS line splitter: fields are trimmed pieces of the line, and only as many
// as the blanks found allow.
#include <cstdint>
#include <string>

#include "dropfiles/gtuser_line.h"
#include "fuzz/fuzz_platform.h"

using namespace lintel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  GtuserFields fields = SplitGtuserLine(text);
  Check(fields.blanksFound >= 0 && fields.blanksFound <= 9);
  Check(fields.field[0].empty());
  for (int k = 1; k <= 8; ++k) {
    const std::string& field = fields.field[k];
    if (k > fields.blanksFound) Check(field.empty());
    Check(text.find(field) != std::string::npos);
    Check(field.empty() || (field.front() != ' ' && field.back() != ' '));
  }
  return 0;
}
