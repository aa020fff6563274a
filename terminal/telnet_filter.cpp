// SPDX-License-Identifier: MIT
// Telnet input filter: a byte-at-a-time state machine over the commands of RFC 854/855.
#include "terminal/telnet_filter.h"

namespace lintel {

namespace {
constexpr unsigned char kIac = 255, kDont = 254, kWill = 251, kSb = 250, kSe = 240;
constexpr unsigned char kCr = '\r', kLf = '\n', kNul = 0;
}  // namespace

void TelnetFilter::Reset() {
  state_ = State::kData;
  afterCr_ = false;
  subnegotiationLength_ = 0;
}

// The byte after IAC, in data or ending a subnegotiation that lacks its IAC SE.
void TelnetFilter::Command(unsigned char byte, std::string& output) {
  if (byte == kIac) {
    output += static_cast<char>(kIac);
    state_ = State::kData;
  } else if (byte >= kWill && byte <= kDont) {
    state_ = State::kOption;
  } else if (byte == kSb) {
    subnegotiationLength_ = 0;
    state_ = State::kSubnegotiation;
  } else {
    state_ = State::kData;  // NOP, GA, AYT and the other two-byte commands
  }
}

void TelnetFilter::Filter(std::string_view input, std::string& output) {
  for (char c : input) {
    auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          afterCr_ = false;
          state_ = State::kCommand;
        } else if (afterCr_ && (byte == kNul || byte == kLf)) {
          afterCr_ = false;  // the second half of a telnet Enter
        } else {
          afterCr_ = byte == kCr;
          output += c;
        }
        break;
      case State::kCommand:
        Command(byte, output);
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSubnegotiation:
        if (byte == kIac) {
          state_ = State::kSubnegotiationIac;
        } else if (++subnegotiationLength_ > kMaxSubnegotiation) {
          state_ = State::kData;
        }
        break;
      case State::kSubnegotiationIac:
        if (byte == kSe) {
          state_ = State::kData;
        } else if (byte == kIac) {
          state_ = State::kSubnegotiation;  // an escaped 255 inside the subnegotiation
          ++subnegotiationLength_;
        } else {
          Command(byte, output);
        }
        break;
    }
  }
}

std::string EscapeTelnetOutput(std::string_view bytes) {
  std::string escaped;
  escaped.reserve(bytes.size() + 8);
  for (char c : bytes) {
    escaped += c;
    if (static_cast<unsigned char>(c) == kIac) escaped += c;
  }
  return escaped;
}

}  // namespace lintel
