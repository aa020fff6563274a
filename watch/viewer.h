// SPDX-License-Identifier: MIT
// driftwatch attached to one door: the door's local screen full screen in our terminal
// (raw mode, the alternate screen), our keys sent to the door as sysop keys, until the
// detach key, the end of the session or a signal. The terminal is restored on every way out.
#pragma once

#include <string>

#include "watch/viewer_model.h"

namespace lintel {

/// Runs the viewer on the connected socket fd (closed here) in the terminal on inFd and
/// outFd. label names the node in messages. Messages for the user go to message.
ViewerEnd RunViewer(int socketFd, int inFd, int outFd, const std::string& label, std::string& message);

/// The terminal's size is enough for the 80 x 25 screen: empty, or why not.
std::string CheckTerminalSize(int fd);

}  // namespace lintel
