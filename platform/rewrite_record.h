// SPDX-License-Identifier: MIT
// Redo records of in-place rewrites. A file the door may write in a folder it may not is
// rewritten over its own bytes; killed between the write and the cut to length, it would
// keep the old file's tail. So the new content goes first, whole, into a record in a
// folder of the door's own (LINTEL_REDO_DIR, else the watch sockets' directory), named by
// the file's device and inode: "redo-<dev>-<ino>", written to a temporary file and renamed,
// so a record is whole or absent. The record goes once the file is on the disk. Every
// later open of that file, and the next run's first file operation, completes a record a
// writer now gone left behind, so no reader of the door takes a torn file for whole.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

namespace lintel {

/// Tests: called with a step's name before each system call of an in-place rewrite and
/// of its record, so a test can end the process at that step. nullptr: none.
using RewriteStepHook = void (*)(const char* step);
void SetRewriteStepHook(RewriteStepHook hook);
/// Calls the hook, if any, for the step.
void RewriteStep(const char* step);

/// Whether the process that wrote a file last modified at modified is gone: pid is not
/// running, or the process holding it now started well after that.
bool WriterGone(pid_t pid, time_t modified);

class RewriteRecords {
 public:
  /// directory: where records live; "" keeps none. It must be ours alone (mode 0700):
  /// a missing one is made at the first record, one of any other kind is not used.
  explicit RewriteRecords(std::string directory);

  /// Makes the record of content for the open file fd (named path) durable. False when no
  /// record could be kept (no directory, disk full): the rewrite goes on without one.
  bool Begin(int fd, const std::string& path, std::string_view content);
  /// Removes the record once the rewritten file has reached the disk.
  void End(int fd);
  /// Completes the rewrite a writer now gone left unfinished on the open file fd, if any.
  /// Throws a RuntimeFailure (70) when that cannot be done, so the torn file is not read.
  void CompleteFor(int fd, const std::string& path);
  /// Completes every unfinished rewrite of writers now gone, and removes their
  /// half-written records; failures leave a record for a later run.
  void CompleteAll();

 private:
  std::string RecordPath(dev_t device, ino_t inode) const;
  // Applies the record at recordPath; false when it must stay (its writer runs, or the
  // file cannot be written now), with the reason in whyNot.
  bool Complete(const std::string& recordPath, std::string& whyNot);

  // Whether the directory is there and ours; made when create and missing.
  bool Usable(bool create);

  std::string directory_;
  bool checked_ = false;  // found usable once: it stays so for this run
};

}  // namespace lintel
