// SPDX-License-Identifier: MIT
// Node file names and writing. Each line goes out in write() calls of its own, so a run
// that is interrupted or hits a full disk leaves every line answered before it.
#include "config/node_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "config/config_screen.h"
#include "platform/dos_path.h"

namespace lintel {

namespace {

namespace fs = std::filesystem;

// The resolver's view of the file system, from the system itself.
EntryKind KindOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.empty() ? "." : path.c_str(), &st) != 0) return EntryKind::kMissing;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return EntryKind::kLinkToDirectory;
  return EntryKind::kOther;
}

std::vector<std::string> ListDirectory(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(directory.empty() ? fs::path(".") : fs::path(directory), error), end;
       !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  return names;
}

}  // namespace

std::string ResolveNodeFileName(std::string_view answer, std::string_view baseDirectory,
                                const EnvironmentLookup& environment) {
  DosPathResolver resolver(std::string(baseDirectory), DosPathHooks{KindOf, ListDirectory, environment});
  // A name that cannot be a path is still tried as typed, so creating it reports why.
  return resolver.Resolve(answer).host;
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

}  // namespace lintel
