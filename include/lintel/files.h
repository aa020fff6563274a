// SPDX-License-Identifier: MIT
// The door's own files. Names are DOS-style: "\" or "/" separate, letter case does not
// matter, a drive letter maps to a directory (LINTEL_DRIVE_C and the like). A file that
// cannot be read or written is a run-time failure: the error trap logs it and ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lintel {

/// A text file read line by line (CR LF, LF or CR ends a line).
class TextFile {
 public:
  explicit TextFile(const std::string& dosPath);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  bool AtEnd();
  /// The next line; past the end a run-time failure (62).
  std::string ReadLine();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Whether the file exists and can be read.
bool CanRead(const std::string& dosPath);
/// Replaces the file whole: a reader sees the old file or the new one, never a part.
void ReplaceWhole(const std::string& dosPath, const std::string& content);
/// Appends the bytes in one write.
void Append(const std::string& dosPath, const std::string& bytes);

/// The text without control characters: what a caller or a drop file gave, made safe
/// to store and to show on another caller's terminal.
std::string WithoutControlCharacters(std::string_view text);

}  // namespace lintel
