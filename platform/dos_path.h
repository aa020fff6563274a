// SPDX-License-Identifier: MIT
// DOS-style names resolved to host paths, for the door and driftcfg alike. The resolver
// makes no system call: what it knows of the file system comes through its hooks, so both
// programs reach the same file for the same name. A name is taken component by component:
// "\" and "/" both separate; "X:" stands for the directory in LINTEL_DRIVE_X (unset or
// empty: the root; a relative value starts at the base directory); a component is the
// existing entry spelled exactly so, else one that differs only in ASCII letter case (the
// first in byte order); a component followed by more must be a directory (a symbolic link
// to one counts), so a file "Nodes" beside a directory "nodes" never stands in its way; a
// component that matches nothing keeps the spelling given. ".." and "." mean what the
// kernel makes of them: taken away by name only after a real directory, kept for open()
// to follow after a symbolic link, so "link\..\x" is the x beside the link's target.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lintel {

/// Looks an environment variable up; nullopt when unset. The door and driftcfg both
/// pass one for LINTEL_DRIVE_X.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view)>;

/// The program's own environment (getenv): the lookup both programs run with.
std::optional<std::string> ProcessEnvironment(std::string_view name);

/// What a host path is, as lstat and stat tell it.
enum class EntryKind {
  kMissing,
  kDirectory,        // a directory itself
  kLinkToDirectory,  // a symbolic link whose target is a directory
  kOther,            // a file, a device, a link to one, a dangling link
};

/// The resolver's view of the file system. Paths are host paths; "" is the current
/// directory.
struct DosPathHooks {
  /// What the path is (lstat, then stat for a link).
  std::function<EntryKind(const std::string& path)> kindOf;
  /// The names in the directory, "." and ".." left out; none when it cannot be read.
  std::function<std::vector<std::string>(const std::string& directory)> list;
  /// Where LINTEL_DRIVE_X is looked up.
  EnvironmentLookup environment;
};

struct DosPathResult {
  /// The host path; a name that ends in a separator keeps one, so it opens as a directory.
  std::string host;
  /// A directory on the way does not exist (or is not a directory).
  bool directoryMissing = false;
  /// Why the name cannot be a path (empty, a NUL byte, too long); nullptr when it can.
  /// host is still the plain spelling, for a message.
  const char* badName = nullptr;
};

class DosPathResolver {
 public:
  /// baseDirectory: where relative names start ("" for the current directory).
  DosPathResolver(std::string baseDirectory, DosPathHooks hooks);

  /// Each entry a name matched is remembered by its directory and its case-folded name, so
  /// every later spelling of that name reaches the same entry while it exists, even when a
  /// case twin appears meanwhile.
  DosPathResult Resolve(std::string_view dosPath);

  /// The longest host path and component the resolver lets through (Linux's limits).
  static constexpr size_t kMaxPath = 4095;
  static constexpr size_t kMaxComponent = 255;

 private:
  std::optional<std::string> Match(const std::string& directory, const std::string& name, bool wantDirectory);

  std::string base_;
  DosPathHooks hooks_;
  std::map<std::string, std::string> pinned_;  // directory, kind wanted and folded name -> entry
};

}  // namespace lintel
