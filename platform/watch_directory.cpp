// SPDX-License-Identifier: MIT
#include "platform/watch_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lintel {

std::string WatchDirectoryPath(const EnvironmentLookup& environment) {
  std::optional<std::string> chosen = environment("LINTEL_WATCH_DIR");
  if (chosen && !chosen->empty()) return *chosen;
  std::optional<std::string> runtime = environment("XDG_RUNTIME_DIR");
  if (runtime && !runtime->empty() && (*runtime)[0] == '/') return *runtime + "/driftdoor";
  return "/tmp/driftdoor-" + std::to_string(geteuid());
}

std::string CheckWatchDirectory(const std::string& path, bool create) {
  // lstat does not follow a symbolic link, so a link at this path fails the directory test
  // whatever it points to.
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    if (errno != ENOENT || !create) return path + ": " + std::strerror(errno);
    // EEXIST means another process made it after the first lstat; the second one fetches its
    // status for the same checks.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return path + ": " + std::strerror(errno);
    if (lstat(path.c_str(), &status) != 0) return path + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(status.st_mode)) return path + ": not a directory";
  if (status.st_uid != geteuid())
    return path + ": owned by uid " + std::to_string(status.st_uid) + ", not by us";
  if ((status.st_mode & 077) != 0) return path + ": others have access (mode must be 0700)";
  return "";
}

std::string WatchSocketName(int node, int copy) {
  return "node" + std::to_string(node) + (copy > 1 ? "-" + std::to_string(copy) : "") + ".sock";
}

std::string WatchNodeLabel(const std::string& socketName) {
  constexpr std::string_view kHead = "node", kTail = ".sock";
  if (socketName.size() <= kHead.size() + kTail.size() || !socketName.starts_with(kHead) ||
      !socketName.ends_with(kTail))
    return "";
  std::string label = socketName.substr(kHead.size(), socketName.size() - kHead.size() - kTail.size());
  size_t dash = label.find('-');
  auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 5 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dash == std::string::npos) return digits(label) ? label : "";
  // node1-2.sock gives 1-2; a label of 1-2-3 fails because its second part, 2-3, holds a dash.
  return digits(std::string_view(label).substr(0, dash)) && digits(std::string_view(label).substr(dash + 1))
             ? label
             : "";
}

}  // namespace lintel
