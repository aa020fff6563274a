// SPDX-License-Identifier: MIT
// Files by DOS-style names on a POSIX file system. Names go through the DOS-path resolver
// (platform/dos_path.h), which driftcfg shares; it remembers each entry a name matched,
// so a read and the write-back of a file never part over case twins ("Drift.dat" beside
// "DRIFT.DAT"). All descriptors are O_CLOEXEC. Every open first finishes an in-place
// rewrite a killed door left unfinished on that file.
// The first read or replacement in a directory removes the door's own temporary files
// (".NAME.PID.N.tmp") that a process now gone, killed mid-write, left there.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/rewrite_record.h"

namespace lintel {

class PosixFiles : public Files {
 public:
  /// baseDirectory: where relative names start (the door's directory). environment:
  /// source of LINTEL_DRIVE_X, the host directory standing for drive X: (unset or
  /// empty: the root "/"; a relative value starts at baseDirectory).
  PosixFiles(std::string baseDirectory, EnvironmentLookup environment);

  /// Throws 64 for an empty name, a NUL byte or a component too long to exist.
  std::string Resolve(std::string_view dosPath) override;
  /// A regular file only: a directory or a device gives 75.
  std::unique_ptr<TextInput> OpenInput(std::string_view dosPath) override;
  /// False on any failure, a bad name included; never throws.
  bool CanOpenForReading(std::string_view dosPath) override;
  std::string ReadAll(std::string_view dosPath) override;
  int64_t FileLength(std::string_view dosPath) override;
  /// Temporary file beside the target, fsync, rename over it. An existing target keeps
  /// its mode and owner; a symbolic link is followed, so the file it names is replaced
  /// and the link stays. A new file gets 0644 less the umask. An existing target this
  /// process may not write fails as opening it for writing does (70), untouched; one it
  /// may write but not replace with the same owner, or in a folder it may not write, is
  /// rewritten in place (written, cut to length, fsync) behind a redo record
  /// (platform/rewrite_record.h), so a kill midway is finished by the next open.
  void ReplaceWhole(std::string_view dosPath, std::string_view content) override;
  /// O_APPEND, created 0644 when missing; the bytes go in one write where the system
  /// allows (the rest follows on a short write).
  void Append(std::string_view dosPath, std::string_view bytes) override;
  std::string ReadRecord(std::string_view dosPath, int64_t recordLength, int64_t recordNumber) override;
  /// Writes exactly recordLength bytes at (recordNumber - 1) * recordLength: longer
  /// bytes are cut, shorter ones padded with NUL. Creates the file when missing. A
  /// length or number below 1 gives 63.
  void WriteRecord(std::string_view dosPath, int64_t recordLength, int64_t recordNumber,
                   std::string_view bytes) override;

  /// A resolved name: the host path and whether a directory on the way is missing.
  struct Resolved {
    std::string host;
    bool directoryMissing = false;
  };
  Resolved ResolveDetailed(std::string_view dosPath, const char* operation);

 private:
  EnvironmentLookup environment_;
  DosPathResolver resolver_;
  std::optional<RewriteRecords> records_;  // made on first use, which finishes old ones
  std::set<std::string> swept_;            // directories already cleared of leftovers
  RewriteRecords& Records();
  int OpenExisting(const Resolved& name, int flags, const char* operation);
  void RemoveLeftovers(const std::string& directory);
};

}  // namespace lintel
