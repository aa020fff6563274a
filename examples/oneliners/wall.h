// SPDX-License-Identifier: MIT
// The oneliners door's main flow, for main.cpp and for the door's own test.
#pragma once

/// Never returns: ends through the kit's EndSession.
[[noreturn]] void OneLinersMain();
