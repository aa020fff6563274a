// SPDX-License-Identifier: MIT
// Telnet filter on what a client sends: the same data whatever the reads' boundaries,
// never more bytes than came in, and data escaped for telnet comes back as it went.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_platform.h"
#include "terminal/telnet_filter.h"

using namespace lintel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t cut = data[0] % (bytes.size() + 1);

  TelnetFilter whole;
  std::string once;
  whole.Filter(bytes, once);
  Check(once.size() <= bytes.size());

  TelnetFilter pieces;
  std::string twice;
  pieces.Filter(bytes.substr(0, cut), twice);
  pieces.Filter(bytes.substr(cut), twice);
  Check(once == twice);

  if (bytes.find('\r') == std::string_view::npos) {
    TelnetFilter back;
    std::string data;
    back.Filter(EscapeTelnetOutput(bytes), data);
    Check(data == bytes);
  }
  return 0;
}
