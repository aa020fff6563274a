// SPDX-License-Identifier: MIT
#include "terminal/telnet_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace lintel {

// Checks that TelnetFilter takes commands out of received bytes and that EscapeTelnetOutput
// prepares bytes for sending. The filter keeps its place in a command between calls, so input cut
// in two must give the same data as input fed whole. The macros are string literals that join with
// their neighbours.
#define IAC "\xff"
#define WILL "\xfb"
#define DO "\xfd"
#define SB "\xfa"
#define SE "\xf0"
#define NAWS "\x1f"

namespace {
using namespace std::string_literals;

struct FilterCase {
  const char* name;
  // The s suffix keeps NUL bytes, at which a plain literal would end when made into a string.
  std::string input;
  std::string data;
};

// clang-format off
const FilterCase kFilterCases[] = {
    {"plain bytes",                           "abc\x01\x7f\xfe"s,                        "abc\x01\x7f\xfe"s},
    {"IAC IAC is 255",                        "a" IAC IAC "b"s,                           "a\xff" "b"s},
    {"negotiation",                           IAC DO "\x01" "a" IAC WILL "\x03"s,         "a"},
    {"window size report",                    "x" IAC SB NAWS "\x00\x50\x00\x18" IAC SE "y"s, "xy"},
    {"255 inside a subnegotiation",           IAC SB NAWS "\x00\xff\xff\x00\x18" IAC SE "z"s, "z"},
    {"two-byte commands",                     IAC "\xf1" "a" IAC "\xf9" "b"s,              "ab"},
    {"CR NUL",                                "a\r\0b"s,                                  "a\rb"},
    {"CR LF",                                 "a\r\nb"s,                                  "a\rb"},
    {"LF and NUL alone",                      "a\nb\0"s,                                  "a\nb\0"s},
    {"CR CR LF",                              "\r\r\n"s,                                  "\r\r"},
    {"subnegotiation cut short by a command", IAC SB "\x18\x01" IAC DO "\x01" "q"s,       "q"},
};
// clang-format on

std::string FilterAll(TelnetFilter& filter, const std::string& input) {
  std::string out;
  filter.Filter(input, out);
  return out;
}
}  // namespace

TEST(TelnetFilter, TakesCommandsOutWhereverTheReadsSplit) {
  for (const FilterCase& c : kFilterCases) {
    SCOPED_TRACE(c.name);
    TelnetFilter whole;
    EXPECT_EQ(c.data, FilterAll(whole, c.input));
    // Tries each cut between two bytes, as reads may fall anywhere. If CR LF is cut in the middle,
    // the filter must remember the CR to drop the LF that opens the next part.
    for (size_t split = 1; split < c.input.size(); ++split) {
      TelnetFilter parts;
      std::string out;
      // Filter appends to out, so the two parts collect in one string.
      parts.Filter(std::string_view(c.input).substr(0, split), out);
      parts.Filter(std::string_view(c.input).substr(split), out);
      EXPECT_EQ(c.data, out) << "split at " << split;
    }
  }
}

TEST(TelnetFilter, OverlongSubnegotiationEndsAndDataFollows) {
  TelnetFilter filter;
  // No IAC SE closes this one. The x bytes exceed the limit by one and must all vanish, while the
  // o right after them is data again.
  std::string input = IAC SB + std::string(TelnetFilter::kMaxSubnegotiation + 1, 'x') + "ok";
  EXPECT_EQ("ok", FilterAll(filter, input));
}

TEST(TelnetFilter, ResetForgetsACommandInProgress) {
  TelnetFilter filter;
  // Leaves the subnegotiation open; without Reset, the ab would be swallowed as its contents.
  EXPECT_EQ("", FilterAll(filter, IAC SB NAWS "\x00"s));
  filter.Reset();
  EXPECT_EQ("ab", FilterAll(filter, "ab"));
}

TEST(TelnetFilter, OutputDoubles255) {
  // The single 255 becomes two bytes and the pair becomes four; the NUL passes unchanged.
  EXPECT_EQ("a" IAC IAC "b" IAC IAC IAC IAC "\x00"s, EscapeTelnetOutput("a\xff"
                                                                        "b\xff\xff\x00"s));
  // CR LF stays whole on the way out, although the input side drops the LF.
  EXPECT_EQ("plain\r\n", EscapeTelnetOutput("plain\r\n"));
}

}  // namespace lintel
