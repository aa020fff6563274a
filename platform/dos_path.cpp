// SPDX-License-Identifier: MIT
// The DOS-path resolver: the drive or root a name starts from, then one component at a
// time against the hooks' view of each directory.
#include "platform/dos_path.h"

#include <algorithm>
#include <cstdlib>

namespace lintel {

namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  std::string path = directory;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

bool IsDirectory(EntryKind kind) {
  return kind == EntryKind::kDirectory || kind == EntryKind::kLinkToDirectory;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// One component added to the path: where the path stood before it, and what it reached.
struct Step {
  size_t lengthBefore;
  EntryKind kind;  // kMissing also below a missing or non-directory component
  bool byName;     // an entry of its parent, so ".." after it may take it away by name
};

}  // namespace

std::optional<std::string> ProcessEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

DosPathResolver::DosPathResolver(std::string baseDirectory, DosPathHooks hooks)
    : base_(std::move(baseDirectory)), hooks_(std::move(hooks)) {}

std::optional<std::string> DosPathResolver::Match(const std::string& directory, const std::string& name,
                                                  bool wantDirectory) {
  auto fits = [&](const std::string& entry) {
    EntryKind kind = hooks_.kindOf(Join(directory, entry));
    return wantDirectory ? IsDirectory(kind) : kind != EntryKind::kMissing;
  };
  std::string key = directory;
  key += '\0';
  key += wantDirectory ? 'd' : 'f';
  for (char c : name) key += Fold(c);
  if (auto pinned = pinned_.find(key); pinned != pinned_.end()) {
    if (fits(pinned->second)) return pinned->second;
    pinned_.erase(pinned);  // gone since: look again
  }
  std::optional<std::string> found;
  if (fits(name)) {
    found = name;
  } else {
    std::vector<std::string> candidates = hooks_.list(directory);
    std::sort(candidates.begin(), candidates.end());
    for (const std::string& candidate : candidates)
      if (candidate != name && SameIgnoringCase(candidate, name) && fits(candidate)) {
        found = candidate;
        break;
      }
  }
  if (found) pinned_[key] = *found;
  return found;
}

DosPathResult DosPathResolver::Resolve(std::string_view dosPath) {
  DosPathResult result;
  if (dosPath.empty()) result.badName = "empty file name";
  if (dosPath.find('\0') != std::string_view::npos) result.badName = "NUL byte in file name";
  if (dosPath.size() > kMaxPath) result.badName = "file name too long";

  std::string root = base_;
  std::string_view rest = dosPath;
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (rest.size() >= 2 && isLetter(rest[0]) && rest[1] == ':') {
    std::optional<std::string> mapped;
    if (hooks_.environment) mapped = hooks_.environment(std::string("LINTEL_DRIVE_") + Fold(rest[0]));
    if (!mapped || mapped->empty())
      root = "/";
    else
      root = (*mapped)[0] == '/' ? *mapped : Join(base_, *mapped);
    rest.remove_prefix(2);  // "X:name" counts as "X:\name"
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    root = "/";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();

  std::vector<std::string> parts;
  for (size_t at = 0; at <= rest.size();) {
    size_t end = std::min(rest.find_first_of("/\\", at), rest.size());
    if (end > at) parts.emplace_back(rest.substr(at, end - at));
    at = end + 1;
  }
  for (const std::string& part : parts)
    if (part.size() > kMaxComponent && !result.badName) result.badName = "file name component too long";
  if (result.badName) {
    std::string plain = root;
    for (const std::string& part : parts) plain = Join(plain, part);
    result.host = plain;
    return result;
  }

  std::string current = root;
  std::vector<Step> steps;
  bool lastIsName = false;  // the last step is the name's last component, a file or to be created
  bool trailing = !parts.empty() && IsSeparator(rest.back());
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool last = i + 1 == parts.size();
    EntryKind here = steps.empty() ? EntryKind::kDirectory : steps.back().kind;
    lastIsName = false;
    if (part == "." || part == "..") {
      if (part == "." && IsDirectory(here)) continue;
      if (part == ".." && here == EntryKind::kDirectory && !steps.empty() && steps.back().byName) {
        current.resize(steps.back().lengthBefore);
        steps.pop_back();
        continue;
      }
      if (part == ".." && steps.empty() && current == "/") continue;  // the root's parent is itself
      // After a link, the base or another "..": the kernel follows it.
      steps.push_back(
          {current.size(), IsDirectory(here) ? EntryKind::kDirectory : EntryKind::kMissing, false});
      current = Join(current, part);
      continue;
    }
    std::optional<std::string> found;
    if (IsDirectory(here)) found = Match(current, part, !last || trailing);
    EntryKind kind = EntryKind::kMissing;
    if (found) kind = hooks_.kindOf(Join(current, *found));
    steps.push_back({current.size(), kind, true});
    current = Join(current, found ? *found : part);
    lastIsName = last;
  }
  // Only a directory on the way counts as missing: the last component may be created.
  size_t directories = steps.size() - (lastIsName ? 1 : 0);
  for (size_t i = 0; i < directories; ++i) result.directoryMissing |= !IsDirectory(steps[i].kind);
  if (trailing && !current.empty() && current.back() != '/') current += '/';
  if (current.empty()) current = ".";
  if (current.size() > kMaxPath) result.badName = "file name too long";
  result.host = std::move(current);
  return result;
}

}  // namespace lintel
