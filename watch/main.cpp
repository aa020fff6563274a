// SPDX-License-Identifier: MIT
// driftwatch: lists the running doors, or shows one node full screen and drives its
// sysop console from this terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"
#include "platform/watch_directory.h"
#include "watch/elsewhere.h"
#include "watch/viewer.h"
#include "watch/watch_client.h"

using namespace lintel;

namespace {

// A door serves viewers in all its waits and pauses: this allows for a loaded machine.
constexpr int kListTimeoutMilliseconds = 2000;
constexpr char kUsage[] =
    "usage: driftwatch\n"
    "       driftwatch NODE\n"
    "       driftwatch -h | --help | --version\n"
    "Lists the running doors (node, caller, minutes left, where), or watches and drives\n"
    "node NODE (1, or 1-2 for a second door on node 1); Ctrl-] detaches and leaves the\n"
    "door running. See man driftwatch.\n";

// Where doors run that this user's watch directory does not hold ("" when nowhere).
std::string Elsewhere(const std::string& directory) {
  // The effective uid is also what DoorAllowed in watch_client.cpp compares a door's owner with.
  return ElsewhereText(DoorFoldersElsewhere(directory), static_cast<long>(geteuid()));
}

// The list goes to stdout and the remarks to stderr, so a script reading the list gets node lines
// alone. An empty list still returns 0.
int List(const std::string& directory) {
  std::string problem = CheckWatchDirectory(directory, false);
  // A problem counts as an error when the path exists. Otherwise problem stays set, which skips
  // ListNodes below.
  if (!problem.empty() && access(directory.c_str(), F_OK) == 0) {
    std::fprintf(stderr, "driftwatch: %s\n", problem.c_str());
    return 1;
  }
  // No directory yet is no door yet: an empty list, and where doors run if anywhere.
  std::vector<NodeListing> nodes;
  if (problem.empty()) nodes = ListNodes(directory, kListTimeoutMilliseconds);
  for (const NodeListing& node : nodes) std::printf("%s\n", ListingLine(node).c_str());
  if (nodes.empty()) {
    std::string elsewhere = Elsewhere(directory);
    if (!elsewhere.empty())
      std::fprintf(stderr, "driftwatch: no door runs in %s\n%s", directory.c_str(), elsewhere.c_str());
  }
  return 0;
}

// The directory, the terminal and its size are checked before connecting, and each refusal returns
// 1 while the terminal's modes are still untouched. Once RunViewer has the descriptor, it closes
// it.
int Attach(const std::string& directory, const std::string& label) {
  std::string problem = CheckWatchDirectory(directory, false);
  if (!problem.empty()) {
    std::fprintf(stderr, "driftwatch: no door is running here (%s)\n%s", problem.c_str(),
                 Elsewhere(directory).c_str());
    return 1;
  }
  // Both ends matter: keys are read from standard input in raw mode and the screen is drawn on
  // standard output.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "driftwatch: watching needs a terminal on standard input and output\n");
    return 1;
  }
  std::string size = CheckTerminalSize(STDOUT_FILENO);
  // The text from CheckTerminalSize already begins with the program's name, so it is printed as it
  // is.
  if (!size.empty()) {
    std::fprintf(stderr, "%s\n", size.c_str());
    return 1;
  }
  std::string whyNot;
  // A label without a dash means copy 1: "1" gives WatchSocketName(1, 1) and "1-2" gives
  // WatchSocketName(1, 2). std::stoi throws on text that is no number, so main must check the
  // label first.
  size_t dash = label.find('-');
  std::string socketName = dash == std::string::npos ? WatchSocketName(std::stoi(label), 1)
                                                     : WatchSocketName(std::stoi(label.substr(0, dash)),
                                                                       std::stoi(label.substr(dash + 1)));
  int fd = ConnectToDoor(directory + "/" + socketName, whyNot);
  if (fd < 0) {
    std::fprintf(stderr, "driftwatch: node %s is not running (%s)\n%s", label.c_str(), whyNot.c_str(),
                 Elsewhere(directory).c_str());
    return 1;
  }
  std::string message;
  ViewerEnd end = RunViewer(fd, STDIN_FILENO, STDOUT_FILENO, label, message);
  // RunViewer has left the alternate screen by now, so this line stays on the normal one.
  // Detaching, the end of the session and a signal are ordinary ends with status 0.
  std::fprintf(end == ViewerEnd::kFailed ? stderr : stdout, "%s\n", message.c_str());
  return end == ViewerEnd::kFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string directory = WatchDirectoryPath(ProcessEnvironment);
  if (argc == 1) return List(directory);
  std::string_view argument = argv[1];
  if (argc == 2 && argument == "--version") {
    std::printf("driftwatch %s\n", DRIFT_VERSION);
    return 0;
  }
  if (argc == 2 && (argument == "-h" || argument == "--help")) {
    std::printf("%s", kUsage);
    return 0;
  }
  // The argument is dressed up as a socket file name, "1-2" as "node1-2.sock", so the parser that
  // ListNodes uses on directory entries also decides what a node is. An empty label falls through
  // to the usage text.
  if (argc == 2 && !WatchNodeLabel("node" + std::string(argument) + ".sock").empty())
    return Attach(directory, std::string(argument));
  // Wrong usage goes to stderr with status 2, apart from the 1 of a failed List or Attach.
  std::fprintf(stderr, "%s", kUsage);
  return 2;
}
