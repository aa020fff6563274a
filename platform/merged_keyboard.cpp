// SPDX-License-Identifier: MIT
#include "platform/merged_keyboard.h"

namespace lintel {

std::string MergedKeyboard::TakeKey() {
  // The viewers are asked only when this comes back empty, so no key of theirs is taken and then
  // dropped.
  std::string key = local_.TakeKey();
  return key.empty() ? watch_.TakeKey() : key;
}

bool MergedKeyboard::KeyWaiting() { return local_.KeyWaiting() || watch_.KeyWaiting(); }

int MergedKeyboard::PendingMilliseconds() const {
  int local = local_.PendingMilliseconds(), viewers = watch_.PendingMilliseconds();
  // Negative means nothing pending and must not win the minimum: local -1 with viewers 40 gives
  // 40.
  if (local < 0) return viewers;
  if (viewers < 0) return local;
  return local < viewers ? local : viewers;
}

}  // namespace lintel
