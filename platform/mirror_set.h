// SPDX-License-Identifier: MIT
// Several mirrors of the local screen at once (the sysop's terminal and the watch point).
#pragma once

#include <vector>

#include "terminal/local_screen.h"

namespace lintel {

class MirrorSet : public ScreenMirror {
 public:
  /// mirror must outlive the set or be removed first; nullptr is ignored.
  void Add(ScreenMirror* mirror);
  void Remove(ScreenMirror* mirror);
  void Present(const ScreenCells& screen) override;
  void Bell() override;

 private:
  std::vector<ScreenMirror*> mirrors_;
};

}  // namespace lintel
