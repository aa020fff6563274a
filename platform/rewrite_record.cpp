// SPDX-License-Identifier: MIT
// Redo records: "driftdoor redo 1", then pid, device, inode, length and an FNV-1a
// checksum of the content, one "key value" line each, the file's path, an empty line and
// the content's bytes.
#include "platform/rewrite_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/failure.h"
#include "platform/fd_guard.h"
#include "platform/watch_directory.h"

namespace lintel {

namespace {

RewriteStepHook stepHook = nullptr;

constexpr std::string_view kMagic = "driftdoor redo 1\n";
constexpr std::string_view kRecordPrefix = "redo-";
constexpr std::string_view kTemporaryPrefix = ".redo-";
// Drop files and the thought file are small; a bigger record is none of ours.
constexpr off_t kMaxRecordBytes = 64 << 20;

uint64_t Checksum(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

bool WriteAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    ssize_t put = pwrite(fd, bytes.data(), bytes.size(), offset);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(put));
    offset += put;
  }
  return true;
}

void SyncDirectory(const std::string& directory) {
  RewriteStep("directory fsync");
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Seconds since the epoch at which the process now holding pid started; nullopt when it
// cannot be told (no /proc, or the process has gone meanwhile).
std::optional<long long> ProcessStart(pid_t pid) {
  auto slurp = [](const std::string& path) {
    std::string text;
    FdGuard fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return text;
    char chunk[4096];
    for (ssize_t got; (got = read(fd.get(), chunk, sizeof chunk)) > 0;)
      text.append(chunk, static_cast<size_t>(got));
    return text;
  };
  // Field 22, counted after the command name, which may hold blanks and parentheses.
  std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  size_t at = stat.rfind(')');
  if (at == std::string::npos) return std::nullopt;
  unsigned long long ticks = 0;
  int field = 2;
  for (size_t i = at + 1; i < stat.size() && field <= 22; ++i)
    if (stat[i] == ' ')
      ++field;
    else if (field == 22 && stat[i] >= '0' && stat[i] <= '9')
      ticks = ticks * 10 + static_cast<unsigned>(stat[i] - '0');
  std::string boot = slurp("/proc/stat");
  size_t btime = boot.find("\nbtime ");
  long hertz = sysconf(_SC_CLK_TCK);
  if (field < 22 || btime == std::string::npos || hertz <= 0) return std::nullopt;
  return std::atoll(boot.c_str() + btime + 7) +
         static_cast<long long>(ticks / static_cast<unsigned long long>(hertz));
}

struct Record {
  pid_t pid = 0;
  unsigned long long device = 0, inode = 0;
  std::string path;
  std::string content;
};

// The record in bytes, or nullopt when they are not a whole record of ours.
std::optional<Record> ParseRecord(std::string_view bytes) {
  if (!bytes.starts_with(kMagic)) return std::nullopt;
  bytes.remove_prefix(kMagic.size());
  auto field = [&bytes](std::string_view key) -> std::optional<std::string> {
    size_t end = bytes.find('\n');
    if (end == std::string_view::npos || !bytes.starts_with(key) || bytes.size() <= key.size() ||
        bytes[key.size()] != ' ')
      return std::nullopt;
    std::string value(bytes.substr(key.size() + 1, end - key.size() - 1));
    bytes.remove_prefix(end + 1);
    return value;
  };
  auto number = [](const std::optional<std::string>& text) -> std::optional<unsigned long long> {
    if (!text || text->empty() || text->size() > 20 ||
        text->find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return std::strtoull(text->c_str(), nullptr, 10);
  };
  Record record;
  std::optional<unsigned long long> pid = number(field("pid")), device = number(field("device")),
                                    inode = number(field("inode")), length = number(field("length"));
  std::optional<std::string> checksum = field("checksum");
  std::optional<std::string> path = field("path");
  if (!pid || !device || !inode || !length || !checksum || !path || path->empty() || !bytes.starts_with("\n"))
    return std::nullopt;
  bytes.remove_prefix(1);
  if (bytes.size() != *length || std::to_string(Checksum(bytes)) != *checksum) return std::nullopt;
  record.pid = static_cast<pid_t>(*pid);
  record.device = *device;
  record.inode = *inode;
  record.path = *path;
  record.content = std::string(bytes);
  return record;
}

// The bytes of the record file, when it is a regular file of ours of a sane size.
std::optional<std::string> ReadRecordFile(const std::string& path) {
  FdGuard fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      st.st_size > kMaxRecordBytes)
    return std::nullopt;
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t have = 0;
  while (have < bytes.size()) {
    ssize_t got = pread(fd.get(), bytes.data() + have, bytes.size() - have, static_cast<off_t>(have));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    have += static_cast<size_t>(got);
  }
  return bytes;
}

// The pid in a temporary record's name, ".redo-<dev>-<ino>.<pid>.tmp".
std::optional<pid_t> TemporaryOwner(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(".tmp")) return std::nullopt;
  name.remove_suffix(4);
  size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view digits = name.substr(dot + 1);
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return static_cast<pid_t>(std::atol(std::string(digits).c_str()));
}

}  // namespace

void SetRewriteStepHook(RewriteStepHook hook) { stepHook = hook; }

void RewriteStep(const char* step) {
  if (stepHook != nullptr) stepHook(step);
}

bool WriterGone(pid_t pid, time_t modified) {
  if (pid <= 0) return true;
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  // A process that started well after the file was last written took the pid again.
  constexpr long long kClockSlack = 10;
  std::optional<long long> started = ProcessStart(pid);
  return started && *started > static_cast<long long>(modified) + kClockSlack;
}

RewriteRecords::RewriteRecords(std::string directory) : directory_(std::move(directory)) {}

bool RewriteRecords::Usable(bool create) {
  if (checked_) return true;
  if (directory_.empty()) return false;
  struct stat st {};
  if (!create && lstat(directory_.c_str(), &st) != 0) return false;  // none yet: no record either
  if (!CheckWatchDirectory(directory_, create).empty()) {
    directory_.clear();  // not ours alone: never used
    return false;
  }
  checked_ = true;
  return true;
}

std::string RewriteRecords::RecordPath(dev_t device, ino_t inode) const {
  return directory_ + "/" + std::string(kRecordPrefix) + std::to_string(device) + "-" + std::to_string(inode);
}

bool RewriteRecords::Begin(int fd, const std::string& path, std::string_view content) {
  struct stat st {};
  if (!Usable(true) || fstat(fd, &st) != 0) return false;
  std::string record(kMagic);
  record += "pid " + std::to_string(getpid()) + "\n";
  record += "device " + std::to_string(st.st_dev) + "\n";
  record += "inode " + std::to_string(st.st_ino) + "\n";
  record += "length " + std::to_string(content.size()) + "\n";
  record += "checksum " + std::to_string(Checksum(content)) + "\n";
  record += "path " + path + "\n\n";
  record += content;
  std::string final = RecordPath(st.st_dev, st.st_ino);
  std::string temporary = directory_ + "/" + std::string(kTemporaryPrefix) + std::to_string(st.st_dev) + "-" +
                          std::to_string(st.st_ino) + "." + std::to_string(getpid()) + ".tmp";
  RewriteStep("record open");
  FdGuard out(
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
  if (out.get() < 0) return false;
  RewriteStep("record write");
  bool written = WriteAll(out.get(), record, 0);
  RewriteStep("record fsync");
  written = written && fsync(out.get()) == 0;
  RewriteStep("record close");
  written = close(out.release()) == 0 && written;
  RewriteStep("record rename");
  if (!written || rename(temporary.c_str(), final.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  SyncDirectory(directory_);
  return true;
}

void RewriteRecords::End(int fd) {
  struct stat st {};
  if (!Usable(false) || fstat(fd, &st) != 0) return;
  RewriteStep("record unlink");
  unlink(RecordPath(st.st_dev, st.st_ino).c_str());
}

bool RewriteRecords::Complete(const std::string& recordPath, std::string& whyNot) {
  std::optional<std::string> bytes = ReadRecordFile(recordPath);
  std::optional<Record> record = bytes ? ParseRecord(*bytes) : std::nullopt;
  struct stat recordStat {};
  if (lstat(recordPath.c_str(), &recordStat) != 0) return true;  // completed meanwhile
  if (!record) {
    // Records appear whole by a rename, so this is none of ours: leave what is not ours.
    if (S_ISREG(recordStat.st_mode) && recordStat.st_uid == geteuid()) unlink(recordPath.c_str());
    return true;
  }
  // Our own is one a failed rewrite of this run left: nothing of ours is writing now.
  if (record->pid != getpid() && !WriterGone(record->pid, recordStat.st_mtime)) {
    whyNot = "another door is rewriting it";
    return false;
  }
  FdGuard target(open(record->path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  if (target.get() < 0 && errno != ENOENT) {
    whyNot = std::strerror(errno);
    return false;
  }
  if (target.get() < 0 || fstat(target.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<unsigned long long>(st.st_dev) != record->device ||
      static_cast<unsigned long long>(st.st_ino) != record->inode) {
    unlink(recordPath.c_str());  // the file was replaced or removed since: nothing to finish
    return true;
  }
  RewriteStep("redo pwrite");
  if (!WriteAll(target.get(), record->content, 0)) {
    whyNot = std::strerror(errno);
    return false;
  }
  RewriteStep("redo ftruncate");
  if (ftruncate(target.get(), static_cast<off_t>(record->content.size())) != 0 || fsync(target.get()) != 0) {
    whyNot = std::strerror(errno);
    return false;
  }
  RewriteStep("redo unlink");
  unlink(recordPath.c_str());
  return true;
}

void RewriteRecords::CompleteFor(int fd, const std::string& path) {
  struct stat st {};
  if (!Usable(false) || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  std::string recordPath = RecordPath(st.st_dev, st.st_ino);
  struct stat recordStat {};
  if (lstat(recordPath.c_str(), &recordStat) != 0) return;
  std::string whyNot;
  if (!Complete(recordPath, whyNot))
    throw RuntimeFailure(kErrorPermissionDenied, "open", path,
                         "unfinished rewrite (" + recordPath + "): " + whyNot);
}

void RewriteRecords::CompleteAll() {
  if (!Usable(false)) return;
  DIR* dir = opendir(directory_.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> records;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.starts_with(kRecordPrefix)) {
      records.emplace_back(name);
    } else if (std::optional<pid_t> owner = TemporaryOwner(name)) {
      std::string path = directory_ + "/" + std::string(name);
      struct stat st {};
      if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && WriterGone(*owner, st.st_mtime))
        unlink(path.c_str());
    }
  }
  closedir(dir);
  for (const std::string& name : records) {
    std::string whyNot;
    Complete(directory_ + "/" + name, whyNot);
  }
}

}  // namespace lintel
