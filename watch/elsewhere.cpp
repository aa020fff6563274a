// SPDX-License-Identifier: MIT
#include "watch/elsewhere.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/watch_directory.h"

namespace lintel {

namespace {

// The column is hexadecimal text: "00010000" has this bit set, while the "00000000" of a connected
// socket does not.
constexpr unsigned long kListening = 0x00010000;  // __SO_ACCEPTCON in the Flags column

// A lone "/" is kept, since stripping it would leave an empty path.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The uid in a path under /run/user/<uid>/, else -1.
long RuntimeDirectoryOwner(const std::string& directory) {
  constexpr std::string_view kRuntime = "/run/user/";
  if (!directory.starts_with(kRuntime)) return -1;
  std::string rest = directory.substr(kRuntime.size());
  // For /run/user/1000/driftdoor the rest is "1000/driftdoor" and the digits are "1000". Without a
  // further slash, the whole rest is taken.
  size_t end = rest.find('/');
  std::string digits = rest.substr(0, end);
  // std::stol throws on text that is no number or does not fit. Nine digits fit even a 32-bit
  // long, so what passes here converts.
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stol(digits);
}

// "2" before "10", "1" before "1-2".
bool ByNode(const std::string& a, const std::string& b) {
  // A label without a dash counts as the first of its node: "3" gives (3, 1), "3-2" gives (3, 2)
  // and "10" gives (10, 1), in that order. The parts on both sides of the dash must be numbers, or
  // std::stol throws.
  auto key = [](const std::string& label) {
    size_t dash = label.find('-');
    return std::pair(std::stol(label.substr(0, dash)),
                     dash == std::string::npos ? 1L : std::stol(label.substr(dash + 1)));
  };
  return key(a) < key(b);
}

// The path with its links resolved, or as given when it cannot be.
std::string Resolved(const std::string& path) {
  // Given a null buffer, realpath allocates the result itself, so it is copied and then freed.
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string out = resolved;
  free(resolved);
  return out;
}

}  // namespace

std::vector<DoorFolder> DoorFoldersIn(std::string_view procNetUnix, const std::string& ourDirectory) {
  std::vector<DoorFolder> folders;
  std::string ours = WithoutTrailingSlash(ourDirectory);
  std::istringstream lines{std::string(procNetUnix)};
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    // Num RefCount Protocol Flags Type St Inode Path
    std::istringstream fields(line);
    std::string slot, references, protocol, flags, type, state, inode, path;
    // Sockets without a name have no eighth field and are passed over here, as is any other line
    // too short.
    if (!(fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> path)) continue;
    unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
    // Abstract sockets are listed with a leading '@' and lie in no folder, so only absolute paths
    // go on.
    if ((flagBits & kListening) == 0 || path.empty() || path[0] != '/') continue;
    size_t slash = path.rfind('/');
    std::string label = WatchNodeLabel(path.substr(slash + 1));
    // For a socket directly under the root, the part before the slash is empty, so "/" is named
    // outright.
    std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    if (label.empty() || directory == ours) continue;
    auto folder = std::find_if(folders.begin(), folders.end(),
                               [&](const DoorFolder& known) { return known.directory == directory; });
    // Inserting may move the vector's storage, so the iterator is taken from the result. The owner
    // stays unknown (-1) here; DoorFoldersElsewhere fills it in.
    if (folder == folders.end()) folder = folders.insert(folders.end(), DoorFolder{directory, {}, -1, ""});
    // One path can stand on several listening lines; its node is listed once.
    if (std::find(folder->labels.begin(), folder->labels.end(), label) == folder->labels.end())
      folder->labels.push_back(label);
  }
  for (DoorFolder& folder : folders) std::sort(folder.labels.begin(), folder.labels.end(), ByNode);
  return folders;
}

std::vector<DoorFolder> DoorFoldersElsewhere(const std::string& ourDirectory) {
  std::ifstream table("/proc/net/unix");
  std::stringstream text;
  // If the table cannot be opened, the text stays empty and no folders come of it.
  text << table.rdbuf();
  std::vector<DoorFolder> folders = DoorFoldersIn(text.str(), ourDirectory);
  // Ours under another spelling (a symbolic link, a doubled slash) is still ours.
  std::string ours = Resolved(ourDirectory);
  // Both sides are resolved before comparing; a path that cannot be resolved is compared as
  // written.
  std::erase_if(folders, [&](const DoorFolder& folder) { return Resolved(folder.directory) == ours; });
  for (DoorFolder& folder : folders) {
    struct stat status {};
    if (stat(folder.directory.c_str(), &status) == 0)
      folder.ownerUid = status.st_uid;
    else
      folder.ownerUid = RuntimeDirectoryOwner(folder.directory);  // /run/user/<uid> admits only its user
    if (folder.ownerUid < 0) continue;
    // The entry lives in storage that the next getpwuid call may overwrite, so the name is copied
    // at once. A uid without an entry leaves it empty.
    if (passwd* entry = getpwuid(static_cast<uid_t>(folder.ownerUid))) folder.ownerName = entry->pw_name;
  }
  return folders;
}

std::string ElsewhereText(const std::vector<DoorFolder>& folders, long ourUid) {
  std::string text;
  for (const DoorFolder& folder : folders) {
    std::string nodes = folder.labels.size() == 1 ? "node " : "nodes ";
    for (size_t i = 0; i < folder.labels.size(); ++i) nodes += (i > 0 ? ", " : "") + folder.labels[i];
    text +=
        "driftwatch: " + nodes + (folder.labels.size() == 1 ? " runs" : " run") + " in " + folder.directory;
    // The unknown owner is tested first, so -1 is not taken for another user's uid and printed as
    // one.
    if (folder.ownerUid < 0) {
      text += ", a folder we cannot look into: run driftwatch as the user the doors run as\n";
    } else if (folder.ownerUid == ourUid) {
      text += ", ours: LINTEL_WATCH_DIR=" + folder.directory + " driftwatch\n";
    } else {
      std::string who = "uid " + std::to_string(folder.ownerUid);
      if (!folder.ownerName.empty()) who += " (" + folder.ownerName + ")";
      text += ", which belongs to " + who + ": run driftwatch as that user";
      // The command needs a login name for sudo. It also names the folder, because driftwatch run
      // as that user might otherwise look in a different one.
      if (!folder.ownerName.empty())
        text +=
            " (sudo -u " + folder.ownerName + " env LINTEL_WATCH_DIR=" + folder.directory + " driftwatch)";
      text += "\n";
    }
  }
  return text;
}

}  // namespace lintel
