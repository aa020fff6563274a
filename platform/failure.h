// SPDX-License-Identifier: MIT
// Run-time failures and the program's end, as the error trap sees them.
// A failure carries the error number of the door's error table and the location
// number in force where it was thrown, so the trap can report it after unwinding.
#pragma once

#include <exception>
#include <string>

namespace lintel {

// Error numbers the platform produces (the full text table lives with LogFatalError).
constexpr int kErrorDeviceTimeout = 24;
constexpr int kErrorBadFileNumber = 52;
constexpr int kErrorFileNotFound = 53;
constexpr int kErrorDeviceIo = 57;
constexpr int kErrorDiskFull = 61;
constexpr int kErrorInputPastEnd = 62;
constexpr int kErrorBadRecordNumber = 63;
constexpr int kErrorBadFileName = 64;
constexpr int kErrorDeviceUnavailable = 68;
constexpr int kErrorPermissionDenied = 70;
constexpr int kErrorPathFileAccess = 75;
constexpr int kErrorPathNotFound = 76;

class RuntimeFailure : public std::exception {
 public:
  /// Takes the location number in force now (see steps.h).
  RuntimeFailure(int errorNumber, std::string operation, std::string path, std::string reason);

  int errorNumber() const { return errorNumber_; }
  int location() const { return location_; }
  const std::string& operation() const { return operation_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  /// "operation(path): reason", for messages on standard error.
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  int errorNumber_;
  int location_;
  std::string operation_, path_, reason_, message_;
};

/// Maps an errno value to the door's error number (57 for anything unlisted).
int ErrorNumberFromErrno(int errnoValue);

/// Thrown by EndSession and LogFatalError once their steps are done; main returns code.
struct ProgramExit {
  int code = 0;
};

}  // namespace lintel
