// SPDX-License-Identifier: MIT
// The watch wire format as driftwatch reads it from a door's socket, in pieces of any
// size: the stream reader stays bounded, state records and frames decode to values that
// encode again, and nothing a door sends reaches the terminal as a control character.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_platform.h"
#include "terminal/watch_protocol.h"
#include "watch/viewer_model.h"

using namespace lintel;

namespace {

// Bytes for the terminal: text, escape sequences and the bell; never CR, LF or another control.
bool OnlyOurControls(const std::string& bytes) {
  for (char c : bytes)
    if ((static_cast<uint8_t>(c) < 0x20 && c != '\x1b' && c != '\a') || c == '\x7f') return false;
  return true;
}

void CheckMessage(char type, const std::string& payload) {
  if (type == kWatchState) {
    WatchState state;
    DecodeWatchState(payload, state);
    WatchState again;
    Check(DecodeWatchState(EncodeWatchState(state), again));
    Check(again.statusRows == state.statusRows && again.level == state.level);
  } else if (type == kWatchFrame) {
    ScreenCells screen;
    if (!ApplyWatchFrame(payload, screen)) return;
    ScreenCells copy;
    Check(ApplyWatchFrame(EncodeWatchFrame(nullptr, screen), copy));
    Check(copy == screen);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  ViewerModel model("1", input.ConsumeIntegralInRange(25, 40));
  model.Begin(0x7F);
  model.TakeTerminalBytes();
  WatchMessageReader reader;
  while (input.remaining_bytes() > 0) {
    if (input.ConsumeIntegralInRange(0, 15) == 0) model.Resized(input.ConsumeIntegralInRange(25, 40));
    std::string piece = input.ConsumeRandomLengthString(8192);
    model.FromDoor(piece);
    Check(OnlyOurControls(model.TakeTerminalBytes()));
    reader.Feed(piece);
    char type;
    std::string payload;
    while (reader.Next(type, payload)) {
      Check(payload.size() <= kMaxWatchPayload);
      CheckMessage(type, payload);
    }
    Check(reader.Broken() ? reader.Buffered() == 0
                          : reader.Buffered() < kWatchHeaderBytes + kMaxWatchPayload);
    Check(model.Ended() == reader.Broken() || model.End() == ViewerEnd::kFailed);
  }
  return 0;
}
