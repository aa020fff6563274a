// SPDX-License-Identifier: MIT
// Files by DOS-style names on a POSIX file system: name resolution, the text reader and
// the whole-file, append and record operations. System errors become RuntimeFailures
// through ErrorNumberFromErrno; ENOENT is told apart into 53 (file) and 76 (directory).
#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/failure.h"
#include "platform/fd_guard.h"
#include "platform/rewrite_record.h"
#include "platform/watch_directory.h"

namespace lintel {

namespace {
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
// Reads are sized to the file, at most kChunk at a time: a door holds a few small files
// open at once, and a thousand doors on one machine each pay for every byte of buffer.
constexpr size_t kChunk = 4096;
constexpr size_t kSmallestChunk = 64;

// The read size for a file of this length: the whole file and one byte more (to see its
// end in the same read), within kSmallestChunk and kChunk.
size_t LengthOf(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
}
size_t ChunkFor(int fd) { return std::clamp(LengthOf(fd) + 1, kSmallestChunk, kChunk); }

[[noreturn]] void Fail(int errorNumber, const char* operation, const std::string& path,
                       const std::string& reason) {
  throw RuntimeFailure(errorNumber, operation, path, reason);
}

[[noreturn]] void FailErrno(int errnoValue, const char* operation, const std::string& path) {
  Fail(ErrorNumberFromErrno(errnoValue), operation, path, std::strerror(errnoValue));
}

std::string Join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The resolver's view of the file system, from the system itself.
EntryKind KindOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.empty() ? "." : path.c_str(), &st) != 0) return EntryKind::kMissing;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return EntryKind::kLinkToDirectory;
  return EntryKind::kOther;
}

std::vector<std::string> ListDirectory(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

void WriteFully(int fd, std::string_view bytes, const char* operation, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      FailErrno(errno, operation, path);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// A regular file open for reading, or 75 for a directory, device, pipe or socket.
void RequireRegular(int fd, const char* operation, const std::string& path) {
  struct stat st {};
  if (fstat(fd, &st) != 0) FailErrno(errno, operation, path);
  if (!S_ISREG(st.st_mode))
    Fail(kErrorPathFileAccess, operation, path,
         S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file");
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class PosixTextInput : public TextInput {
 public:
  PosixTextInput(int fd, std::string path, bool byteOrderMark)
      : fd_(fd), path_(std::move(path)), byteOrderMark_(byteOrderMark), chunk_(ChunkFor(fd)) {}
  ~PosixTextInput() override { close(fd_); }

  bool AtEnd() override { return at_ >= buffer_.size() && !Fill(); }
  bool HadByteOrderMark() const override { return byteOrderMark_; }

  std::string ReadLine() override {
    if (AtEnd()) Fail(kErrorInputPastEnd, "read", path_, "input past end");
    std::string line;
    auto keep = [&](size_t from, size_t count) {
      size_t room = kMaxLineLength - line.size();
      line.append(buffer_, from, std::min(count, room));
    };
    while (at_ < buffer_.size() || Fill()) {
      size_t end = buffer_.find_first_of("\r\n", at_);
      if (end == std::string::npos) {
        keep(at_, buffer_.size() - at_);
        at_ = buffer_.size();
        continue;
      }
      keep(at_, end - at_);
      at_ = end + 1;
      // CR LF is one line end, even when the LF starts the next chunk.
      if (buffer_[end] == '\r' && (at_ < buffer_.size() || Fill()) && buffer_[at_] == '\n') ++at_;
      return line;
    }
    return line;  // the last line had no line end
  }

 private:
  // Replaces the consumed buffer with the next chunk; false at the end of the file.
  // At the end the buffer is given back: a reader kept open for later lines holds none.
  bool Fill() {
    if (eof_) return false;
    buffer_.resize(chunk_);
    at_ = 0;
    for (;;) {
      ssize_t got = read(fd_, buffer_.data(), chunk_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        int error = errno;
        buffer_.clear();
        FailErrno(error, "read", path_);
      }
      if (got == 0) {
        eof_ = true;
        std::string().swap(buffer_);
        return false;
      }
      buffer_.resize(static_cast<size_t>(got));
      return true;
    }
  }

  int fd_;
  std::string path_;
  bool byteOrderMark_;
  size_t chunk_;
  std::string buffer_;
  size_t at_ = 0;
  bool eof_ = false;
};

// Whether the file starts with a byte-order mark; if so the descriptor is moved past it.
bool SkipByteOrderMark(int fd, const std::string& path) {
  char head[3];
  ssize_t got;
  do got = pread(fd, head, sizeof head, 0);
  while (got < 0 && errno == EINTR);
  if (got < 0) FailErrno(errno, "open", path);
  if (std::string_view(head, static_cast<size_t>(got)) != kByteOrderMark) return false;
  if (lseek(fd, 3, SEEK_SET) < 0) FailErrno(errno, "open", path);
  return true;
}

// Removes the temporary file when the replacement fails at any step.
class RemoveUnlessKept {
 public:
  explicit RemoveUnlessKept(std::string path) : path_(std::move(path)) {}
  ~RemoveUnlessKept() {
    if (!kept_) unlink(path_.c_str());
  }
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

std::atomic<unsigned> temporaryCounter{0};

// Whether name is one of the door's temporary files, ".<name>.<pid>.<n>.tmp"; its pid.
std::optional<pid_t> TemporaryFileOwner(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() < 1 + 1 + 2 + 2 + kSuffix.size() || name[0] != '.' ||
      name.substr(name.size() - kSuffix.size()) != kSuffix)
    return std::nullopt;
  name.remove_suffix(kSuffix.size());
  auto digitsBefore = [&name]() -> std::optional<std::string_view> {
    size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return std::nullopt;
    std::string_view digits = name.substr(dot + 1);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    name = name.substr(0, dot);
    return digits;
  };
  if (!digitsBefore()) return std::nullopt;
  std::optional<std::string_view> pid = digitsBefore();
  if (!pid || pid->size() > 9 || name.size() < 2) return std::nullopt;  // "." and a stem remain
  pid_t value = static_cast<pid_t>(std::stol(std::string(*pid)));
  if (value <= 0) return std::nullopt;
  return value;
}

}  // namespace

PosixFiles::PosixFiles(std::string baseDirectory, EnvironmentLookup environment)
    : environment_(std::move(environment)),
      resolver_(baseDirectory.empty() ? "." : std::move(baseDirectory),
                DosPathHooks{KindOf, ListDirectory, environment_}) {}

RewriteRecords& PosixFiles::Records() {
  if (!records_) {
    // Records hold what the door writes for its callers: only a directory of our own.
    EnvironmentLookup environment = environment_;
    if (!environment) environment = [](std::string_view) { return std::optional<std::string>(); };
    std::optional<std::string> chosen = environment("LINTEL_REDO_DIR");
    records_.emplace(chosen && !chosen->empty() ? *chosen : WatchDirectoryPath(environment));
    records_->CompleteAll();
  }
  return *records_;
}

PosixFiles::Resolved PosixFiles::ResolveDetailed(std::string_view dosPath, const char* operation) {
  DosPathResult resolved = resolver_.Resolve(dosPath);
  if (resolved.badName) {
    std::string shown(dosPath.substr(0, std::min<size_t>(dosPath.size(), 200)));
    Fail(kErrorBadFileName, operation, shown, resolved.badName);
  }
  return {std::move(resolved.host), resolved.directoryMissing};
}

void PosixFiles::RemoveLeftovers(const std::string& directory) {
  if (!swept_.insert(directory).second) return;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    std::optional<pid_t> owner = TemporaryFileOwner(entry->d_name);
    if (!owner) continue;
    std::string path = Join(directory, entry->d_name);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Only a writer that is gone: a live door (ours or another node's) is still writing.
    if (WriterGone(*owner, st.st_mtime)) unlink(path.c_str());
  }
  closedir(dir);
}

std::string PosixFiles::Resolve(std::string_view dosPath) { return ResolveDetailed(dosPath, "resolve").host; }

int PosixFiles::OpenExisting(const Resolved& name, int flags, const char* operation) {
  if (name.directoryMissing) Fail(kErrorPathNotFound, operation, name.host, "no such directory");
  int fd;
  do fd = open(name.host.c_str(), flags, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    // A rewrite a door killed midway left unfinished is finished before any use.
    FdGuard guard(fd);
    Records().CompleteFor(fd, name.host);
    return guard.release();
  }
  int error = errno;
  if (error == ENOENT && ((flags & O_CREAT) != 0 || !IsDirectory(ParentOf(name.host))))
    Fail(kErrorPathNotFound, operation, name.host, std::strerror(error));
  FailErrno(error, operation, name.host);
}

std::unique_ptr<TextInput> PosixFiles::OpenInput(std::string_view dosPath) {
  Resolved name = ResolveDetailed(dosPath, "open");
  if (!name.directoryMissing) RemoveLeftovers(ParentOf(name.host));
  FdGuard fd(OpenExisting(name, kReadFlags, "open"));
  RequireRegular(fd.get(), "open", name.host);
  bool byteOrderMark = SkipByteOrderMark(fd.get(), name.host);
  return std::make_unique<PosixTextInput>(fd.release(), name.host, byteOrderMark);
}

bool PosixFiles::CanOpenForReading(std::string_view dosPath) {
  try {
    Resolved name = ResolveDetailed(dosPath, "open");
    FdGuard fd(OpenExisting(name, kReadFlags, "open"));
    RequireRegular(fd.get(), "open", name.host);
    return true;
  } catch (const RuntimeFailure&) {
    return false;
  }
}

std::string PosixFiles::ReadAll(std::string_view dosPath) {
  Resolved name = ResolveDetailed(dosPath, "read");
  if (!name.directoryMissing) RemoveLeftovers(ParentOf(name.host));
  FdGuard fd(OpenExisting(name, kReadFlags, "read"));
  RequireRegular(fd.get(), "read", name.host);
  // Room for the file as it is now and one byte more, grown should it grow meanwhile.
  std::string content(LengthOf(fd.get()) + 1, '\0');
  size_t have = 0;
  for (;;) {
    if (have == content.size()) content.resize(have + kChunk);
    ssize_t got = read(fd.get(), content.data() + have, content.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailErrno(errno, "read", name.host);
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  content.resize(have);
  return content;
}

int64_t PosixFiles::FileLength(std::string_view dosPath) {
  Resolved name = ResolveDetailed(dosPath, "length");
  FdGuard fd(OpenExisting(name, kReadFlags, "length"));
  RequireRegular(fd.get(), "length", name.host);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) FailErrno(errno, "length", name.host);
  return static_cast<int64_t>(st.st_size);
}

namespace {
// Writes the content over the file's own bytes and cuts it to length: owner, mode and
// links stay. Room is reserved first, so a full disk fails before an old byte changes;
// then the redo record, so a kill between the write and the cut is finished later. A
// failure after the record leaves it, for the same reason.
void RewriteInPlace(int fd, std::string_view content, const std::string& path, RewriteRecords& records) {
  RewriteStep("fallocate");
  if (!content.empty() && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(content.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    FailErrno(errno, "write", path);
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    char* here = getcwd(nullptr, 0);
    if (here != nullptr) absolute = Join(here, path);
    free(here);
  }
  bool recorded = records.Begin(fd, absolute, content);
  size_t done = 0;
  while (done < content.size()) {
    RewriteStep("pwrite");
    ssize_t put = pwrite(fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) FailErrno(errno, "write", path);
    done += static_cast<size_t>(put);
  }
  RewriteStep("ftruncate");
  if (ftruncate(fd, static_cast<off_t>(content.size())) != 0) FailErrno(errno, "write", path);
  RewriteStep("fsync");
  if (fsync(fd) != 0) FailErrno(errno, "write", path);
  if (recorded) records.End(fd);
}
}  // namespace

void PosixFiles::ReplaceWhole(std::string_view dosPath, std::string_view content) {
  Resolved name = ResolveDetailed(dosPath, "write");
  if (name.directoryMissing) Fail(kErrorPathNotFound, "write", name.host, "no such directory");
  std::string target = name.host;
  struct stat old {};
  bool exists = lstat(target.c_str(), &old) == 0;
  if (exists && S_ISLNK(old.st_mode)) {
    // Replace the file the link names and keep the link the sysop made.
    if (char* real = realpath(target.c_str(), nullptr)) {
      target = real;
      free(real);
      exists = lstat(target.c_str(), &old) == 0;
    } else {
      exists = false;  // a dangling link is replaced by the new file
    }
  }
  if (exists && !S_ISREG(old.st_mode))
    Fail(kErrorPathFileAccess, "write", target,
         S_ISDIR(old.st_mode) ? "is a directory" : "not a regular file");

  std::string directory = ParentOf(target);
  RemoveLeftovers(directory);
  // A file the door may not write stays as it is, whatever the folder allows: the
  // kernel decides, for this process, by a trial open that changes nothing.
  FdGuard existing(-1);
  if (exists) {
    int fd;
    do fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) FailErrno(errno, "write", target);
    existing.reset(fd);
  }

  std::string stem = target.substr(target.find_last_of('/') + 1).substr(0, 200);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = Join(directory, "." + stem + "." + std::to_string(getpid()) + "." +
                                    std::to_string(temporaryCounter++) + ".tmp");
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd >= 0) break;
    int error = errno;
    if ((error == EEXIST || error == EINTR) && attempt < 100) continue;
    // A folder the door may not write (the BBS's own) with a file it may.
    if (exists && (error == EACCES || error == EPERM))
      return RewriteInPlace(existing.get(), content, target, Records());
    if (error == ENOENT) Fail(kErrorPathNotFound, "write", target, std::strerror(error));
    FailErrno(error, "write", target);
  }
  FdGuard guard(fd);
  RemoveUnlessKept leftover(temporary);
  if (exists) {
    // Ownership first: a change of owner may clear mode bits.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) { /* checked below */
    }
    struct stat made {};
    if (fstat(fd, &made) != 0) FailErrno(errno, "write", target);
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
      // Only root may give a file away: a replacement would take the file from its
      // owner (and the BBS perhaps its right to write it), so write in place instead.
      close(guard.release());
      unlink(temporary.c_str());
      leftover.Keep();
      return RewriteInPlace(existing.get(), content, target, Records());
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) { /* keep the default mode */
    }
  }
  WriteFully(fd, content, "write", target);
  if (fsync(fd) != 0) FailErrno(errno, "write", target);
  if (close(guard.release()) != 0) FailErrno(errno, "write", target);
  if (rename(temporary.c_str(), target.c_str()) != 0) FailErrno(errno, "write", target);
  leftover.Keep();
  // Make the rename itself durable; a failure here loses nothing already written.
  int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
}

void PosixFiles::Append(std::string_view dosPath, std::string_view bytes) {
  Resolved name = ResolveDetailed(dosPath, "append");
  FdGuard fd(OpenExisting(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, "append"));
  WriteFully(fd.get(), bytes, "append", name.host);
}

namespace {
off_t RecordOffset(int64_t recordLength, int64_t recordNumber, const char* operation,
                   const std::string& path) {
  if (recordLength < 1) Fail(kErrorBadRecordNumber, operation, path, "bad record length");
  if (recordNumber < 1) Fail(kErrorBadRecordNumber, operation, path, "bad record number");
  if (recordNumber - 1 > (INT64_MAX - recordLength) / recordLength)
    Fail(kErrorBadRecordNumber, operation, path, "record number out of range");
  return static_cast<off_t>((recordNumber - 1) * recordLength);
}
}  // namespace

std::string PosixFiles::ReadRecord(std::string_view dosPath, int64_t recordLength, int64_t recordNumber) {
  Resolved name = ResolveDetailed(dosPath, "get");
  if (!name.directoryMissing) RemoveLeftovers(ParentOf(name.host));
  FdGuard fd(OpenExisting(name, kReadFlags, "get"));
  RequireRegular(fd.get(), "get", name.host);
  off_t offset = RecordOffset(recordLength, recordNumber, "get", name.host);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) FailErrno(errno, "get", name.host);
  if (st.st_size < offset + recordLength) Fail(kErrorInputPastEnd, "get", name.host, "input past end");
  std::string record(static_cast<size_t>(recordLength), '\0');
  size_t have = 0;
  while (have < record.size()) {
    ssize_t got =
        pread(fd.get(), record.data() + have, record.size() - have, offset + static_cast<off_t>(have));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailErrno(errno, "get", name.host);
    if (got == 0) Fail(kErrorInputPastEnd, "get", name.host, "input past end");
    have += static_cast<size_t>(got);
  }
  return record;
}

void PosixFiles::WriteRecord(std::string_view dosPath, int64_t recordLength, int64_t recordNumber,
                             std::string_view bytes) {
  Resolved name = ResolveDetailed(dosPath, "put");
  off_t offset = RecordOffset(recordLength, recordNumber, "put", name.host);
  FdGuard fd(OpenExisting(name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, "put"));
  RequireRegular(fd.get(), "put", name.host);
  std::string record(bytes.substr(0, static_cast<size_t>(std::min<int64_t>(recordLength, bytes.size()))));
  record.resize(static_cast<size_t>(recordLength), '\0');
  size_t done = 0;
  while (done < record.size()) {
    ssize_t put =
        pwrite(fd.get(), record.data() + done, record.size() - done, offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) FailErrno(errno, "put", name.host);
    done += static_cast<size_t>(put);
  }
}

}  // namespace lintel
