// SPDX-License-Identifier: MIT
// The node configuration file driftcfg writes: the sysop's answer taken as a DOS-style
// name on Linux, and the file written one CR LF line at a time.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/dos_path.h"

namespace lintel {

/// The host path the sysop's answer names, through the door's own DOS-path resolver
/// (platform/dos_path.h), so the door reads the file driftcfg writes. A relative name
/// starts in baseDirectory ("" for the current directory). Nothing else is expanded.
std::string ResolveNodeFileName(std::string_view answer, std::string_view baseDirectory,
                                const EnvironmentLookup& environment);

/// A file that could not be created, written or closed; what() names the file and the
/// reason, ready to show.
class NodeFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One node configuration file, open from its name's answer to the question about more
/// nodes. Every line reaches the file (the operating system) as soon as it is written.
class NodeFile {
 public:
  NodeFile() = default;
  NodeFile(const NodeFile&) = delete;
  NodeFile& operator=(const NodeFile&) = delete;
  ~NodeFile();

  /// Creates the file, or empties it if it exists; shownName is the answer as typed.
  /// Anything but a regular file (a directory, FIFO, device or socket) is refused at once.
  /// Throws NodeFileError.
  void Create(std::string_view shownName, const std::string& hostPath);
  /// Writes the line and CR LF, all of it, before returning. Throws NodeFileError.
  void WriteLine(std::string_view line);
  /// Closes the file (nothing when none is open). Throws NodeFileError.
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  /// Lines written since Create.
  int LinesWritten() const { return linesWritten_; }
  /// The name as the sysop typed it.
  const std::string& ShownName() const { return shownName_; }

 private:
  [[noreturn]] void Fail(const char* operation, int error) const;
  [[noreturn]] void Fail(const char* operation, const char* reason) const;
  [[noreturn]] void FailNotRegular() const;

  int fd_ = -1;
  int linesWritten_ = 0;
  long long fileLength_ = 0;  // bytes of whole lines written
  std::string shownName_;
  std::string hostPath_;
};

}  // namespace lintel
