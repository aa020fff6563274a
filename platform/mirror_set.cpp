// SPDX-License-Identifier: MIT
#include "platform/mirror_set.h"

#include <algorithm>

namespace lintel {

void MirrorSet::Add(ScreenMirror* mirror) {
  // A mirror already listed is skipped, so Present and Bell reach it once per call however often
  // it was added.
  if (mirror != nullptr && std::find(mirrors_.begin(), mirrors_.end(), mirror) == mirrors_.end())
    mirrors_.push_back(mirror);
}

void MirrorSet::Remove(ScreenMirror* mirror) { std::erase(mirrors_, mirror); }

void MirrorSet::Present(const ScreenCells& screen) {
  // The loop walks the vector itself, so a mirror must not call Add or Remove from inside Present.
  for (ScreenMirror* mirror : mirrors_) mirror->Present(screen);
}

void MirrorSet::Bell() {
  for (ScreenMirror* mirror : mirrors_) mirror->Bell();
}

}  // namespace lintel
