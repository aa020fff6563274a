// SPDX-License-Identifier: MIT
// Telnet on a bare TCP socket (inetd, socat): commands out of the input, 255 doubled on
// output. Pure byte work, state kept between reads so a command split across two reads
// is still taken out whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lintel {

/// IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD: the client then sends each key at once and
/// leaves echoing to the door.
constexpr std::string_view kTelnetOpening = "\xff\xfb\x01\xff\xfb\x03";

class TelnetFilter {
 public:
  /// A subnegotiation longer than this is taken as garbage; what follows is data again.
  static constexpr size_t kMaxSubnegotiation = 512;

  /// Appends the data bytes of input to output: commands removed, IAC IAC as 255,
  /// CR NUL and CR LF as CR.
  void Filter(std::string_view input, std::string& output);
  /// Forgets any command in progress.
  void Reset();

 private:
  enum class State { kData, kCommand, kOption, kSubnegotiation, kSubnegotiationIac };
  State state_ = State::kData;
  bool afterCr_ = false;
  size_t subnegotiationLength_ = 0;
  void Command(unsigned char byte, std::string& output);
};

/// The bytes with every 255 doubled, as telnet sends data.
std::string EscapeTelnetOutput(std::string_view bytes);

}  // namespace lintel
