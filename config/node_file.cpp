// Node file names and writing. Each line goes out in write() calls of its own, so a run
// that is interrupted or hits a full disk leaves every line answered before it.
#include "config/node_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "config/config_screen.h"

namespace {

namespace fs = std::filesystem;

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// The entry of the directory that the component names, in its stored spelling.
std::string MatchEntry(const std::string& directory, const std::string& component) {
  fs::path dir = directory.empty() ? fs::path(".") : fs::path(directory);
  struct stat exact;
  if (::lstat((dir / component).c_str(), &exact) == 0) return component;
  std::error_code error;
  std::vector<std::string> matches;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    if (SameIgnoringCase(entry, component)) matches.push_back(entry);
  }
  if (matches.empty()) return component;
  return *std::min_element(matches.begin(), matches.end());
}

std::vector<std::string> Components(std::string_view name) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = std::min(name.find('/', start), name.size());
    if (end > start) components.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string ResolveNodeFileName(std::string_view answer, std::string_view baseDirectory,
                                const EnvironmentLookup& environment) {
  std::string name(answer);
  std::replace(name.begin(), name.end(), '\\', '/');
  std::string path;
  bool isDrive = name.size() >= 2 && name[1] == ':' &&
                 ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (isDrive) {
    std::optional<std::string> mapped = environment(std::string("LINTEL_DRIVE_") + UpperAscii(name[0]));
    path = mapped && !mapped->empty() ? *mapped : "/";
    name.erase(0, 2);
  } else if (!name.empty() && name.front() == '/') {
    path = "/";
  } else {
    path = std::string(baseDirectory);
  }
  for (const std::string& component : Components(name)) {
    bool special = component == "." || component == "..";
    path = Join(path, special ? component : MatchEntry(path, component));
  }
  // "C:\DOORS\" names a directory; keep the separator so creating it fails as such.
  if (!name.empty() && name.back() == '/' && !path.empty() && path.back() != '/') path += '/';
  if (path.empty()) path = ".";
  return path;
}

NodeFile::~NodeFile() {
  if (fd_ >= 0) ::close(fd_);
}

void NodeFile::Fail(const char* operation, int error) const { Fail(operation, std::strerror(error)); }

void NodeFile::Fail(const char* operation, const char* reason) const {
  std::string message = std::string("cannot ") + operation + " \"" + ShowableText(shownName_) + "\"";
  if (hostPath_ != shownName_) message += " (as " + ShowableText(hostPath_) + ")";
  message += ": ";
  message += reason;
  throw NodeFileError(message);
}

void NodeFile::FailNotRegular() const { Fail("create", "Not a regular file"); }

void NodeFile::Create(std::string_view shownName, const std::string& hostPath) {
  Close();
  shownName_ = std::string(shownName);
  hostPath_ = hostPath;
  linesWritten_ = 0;
  fileLength_ = 0;
  // A NUL would end the name early and open another file than the one shown.
  if (hostPath.find('\0') != std::string::npos) Fail("create", EINVAL);
  // Only a regular file is a node file. O_NONBLOCK keeps a FIFO from holding the open
  // until some reader comes (without one it fails with ENXIO, as a socket does); O_TRUNC
  // leaves FIFOs and devices alone, and fstat then refuses them before a byte is written.
  int fd;
  do {
    fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int error = errno;
    struct stat existing;
    if (error == ENXIO && ::stat(hostPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
      FailNotRegular();
    Fail("create", error);
  }
  struct stat opened;
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    FailNotRegular();
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
}

void NodeFile::WriteLine(std::string_view line) {
  assert(fd_ >= 0);
  std::string bytes = std::string(line) + "\r\n";
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      int error = written < 0 ? errno : ENOSPC;
      // Take back the part of this line that got out: the file keeps whole lines only.
      // Should that fail too, the write's own error is still the one to report.
      if (done > 0) {
        int truncated = ::ftruncate(fd_, static_cast<off_t>(fileLength_));
        (void)truncated;
      }
      Fail("write", error);
    }
    done += static_cast<std::size_t>(written);
  }
  fileLength_ += static_cast<long long>(done);
  ++linesWritten_;
}

void NodeFile::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  // Linux releases the descriptor even when close reports an error; never retry it.
  if (::close(fd) != 0 && errno != EINTR) Fail("close", errno);
}
