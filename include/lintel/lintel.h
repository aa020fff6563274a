// SPDX-License-Identifier: MIT
// Lintel, a kit for BBS doors: include this one header.
#pragma once

#include "lintel/caller.h"
#include "lintel/door.h"
#include "lintel/files.h"
#include "lintel/input.h"
#include "lintel/output.h"
