// SPDX-License-Identifier: MIT
// Files by DOS-style names on a POSIX file system.
// "\" and "/" both separate; "X:" maps to the directory in LINTEL_DRIVE_X (an unmapped
// drive is the root); every component is matched without regard to letter case, so
// "Drift.dat", "DRIFT.DAT" and an upper-cased drop-file path reach the existing file.
// A relative name starts at the base directory the backend was given. Every failure
// is a RuntimeFailure with the door's error number (53, 62, 61, 76, 70, 57, 64, 75).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lintel {

/// Lines of a text file; CR LF, LF and CR alone each end a line. A UTF-8 byte-order
/// mark before the first line is skipped (some editors and BBS packages write one).
class TextInput {
 public:
  /// The most of one line a reader keeps; the rest of a longer line is skipped, so an
  /// outside file of any size costs a bounded amount of memory.
  static constexpr size_t kMaxLineLength = 8192;

  virtual ~TextInput() = default;
  virtual bool AtEnd() = 0;
  /// The next line without its line end, cut to kMaxLineLength bytes; throws 62 (Input
  /// Past End) at the end.
  virtual std::string ReadLine() = 0;
  /// Whether the file began with a byte-order mark, so a writer replacing the file can
  /// keep it.
  virtual bool HadByteOrderMark() const = 0;
};

class Files {
 public:
  virtual ~Files() = default;
  /// The host path the name reaches (an existing entry of any case, else the name as
  /// given for the last component). Throws 64 for a name that cannot be a path.
  virtual std::string Resolve(std::string_view dosPath) = 0;
  /// Opens for reading, shared. Throws 53 (missing), 76 (missing directory), 70, 57.
  virtual std::unique_ptr<TextInput> OpenInput(std::string_view dosPath) = 0;
  /// Whether the file exists and can be opened for reading (opens and closes it).
  virtual bool CanOpenForReading(std::string_view dosPath) = 0;
  /// The whole file as bytes.
  virtual std::string ReadAll(std::string_view dosPath) = 0;
  virtual int64_t FileLength(std::string_view dosPath) = 0;
  /// Replaces the file whole: a temporary file in the same directory, flushed, then
  /// renamed over the old one, so a reader sees the old or the new file, never half.
  virtual void ReplaceWhole(std::string_view dosPath, std::string_view content) = 0;
  /// Appends the bytes in one write, creating the file when missing.
  virtual void Append(std::string_view dosPath, std::string_view bytes) = 0;
  /// Record recordNumber (from 1) of recordLength bytes. Throws 63 for a number below 1,
  /// 62 when the file ends before the record does.
  virtual std::string ReadRecord(std::string_view dosPath, int64_t recordLength, int64_t recordNumber) = 0;
  /// Writes the record in place; other bytes of the file stay as they are.
  virtual void WriteRecord(std::string_view dosPath, int64_t recordLength, int64_t recordNumber,
                           std::string_view bytes) = 0;
};

}  // namespace lintel
