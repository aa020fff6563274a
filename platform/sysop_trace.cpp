// SPDX-License-Identifier: MIT
#include "platform/sysop_trace.h"

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/system.h"

namespace lintel {

namespace {
int traceNode = 0;
}

void SetTraceNode(int node) { traceNode = node; }

std::string EscapedForLog(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : text) {
    // Unsigned first, or bytes from 0x80 up could compare as negative. 0xE9 gives digits 14 and 9,
    // so "\xe9".
    auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte > 0x7E) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

void TraceForSysop(std::string_view text) {
  if (Pf().system == nullptr) return;
  // Until a positive node is set, lines start "node ?: ".
  std::string node = traceNode > 0 ? std::to_string(traceNode) : "?";
  Pf().system->WriteSystemLog("node " + node + ": " + EscapedForLog(text));
}

std::string DescribeFile(std::string_view dosName) {
  std::string given(dosName);
  if (Pf().files == nullptr || given.empty()) return "\"" + given + "\"";
  try {
    std::string resolved = Pf().files->Resolve(given);
    if (resolved != given) return "\"" + given + "\" (" + resolved + ")";
  } catch (const RuntimeFailure&) {
    // A name that cannot be a path is shown as given.
  }
  return "\"" + given + "\"";
}

std::string WhyNotReadable(std::string_view dosName) {
  if (Pf().files == nullptr) return "";
  try {
    // Opened only to see whether it throws; the result is dropped.
    Pf().files->OpenInput(dosName);
  } catch (const RuntimeFailure& failure) {
    return failure.reason();
  }
  return "";
}

}  // namespace lintel
