// SPDX-License-Identifier: MIT
// ConfigMain: driftcfg's questions, screen and node files, on any streams, so tests
// run it on strings and the program on its standard input and output.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "config/node_file.h"

namespace lintel {

/// Exit statuses of driftcfg.
constexpr int kExitDone = 0;        // "N" answered, or input ended with every file complete
constexpr int kExitFileError = 1;   // a node file could not be created, written or closed
constexpr int kExitUsage = 2;       // arguments given; driftcfg takes none
constexpr int kExitInputEnded = 3;  // input ended before a node file had its four lines

struct ConfigOptions {
  bool screenControl = true;                           // ANSI screen (a terminal) or plain lines
  bool echoAnswers = false;                            // show each line read (no terminal echoed it)
  std::string baseDirectory;                           // where relative file names start; "" = current
  EnvironmentLookup environment = ProcessEnvironment;  // for LINTEL_DRIVE_X
};

/// Runs the utility: title, the questions for one node after another, closing screen.
/// Answers come from in, the screen goes to out, failures are reported on err. Returns
/// the exit status.
int ConfigMain(std::istream& in, std::ostream& out, std::ostream& err, const ConfigOptions& options);

/// The texts of the title and closing frames, code page 437, 42 columns each.
extern const char* const kTitleFrame[6];
extern const char* const kClosingFrame[6];

}  // namespace lintel
