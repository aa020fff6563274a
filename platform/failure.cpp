// SPDX-License-Identifier: MIT
#include "platform/failure.h"

#include <cerrno>

#include "platform/steps.h"

namespace lintel {

// Packs an error number, the operation and the current location into a throwable value, and
// translates errno values into the door's error numbers.
RuntimeFailure::RuntimeFailure(int errorNumber, std::string operation, std::string path, std::string reason)
    : errorNumber_(errorNumber),
      location_(CurrentLocation()),
      operation_(std::move(operation)),
      path_(std::move(path)),
      reason_(std::move(reason)) {
  // Reads the members because the parameters were moved from above.
  message_ = operation_ + "(" + path_ + "): " + reason_;
}

int ErrorNumberFromErrno(int errnoValue) {
  switch (errnoValue) {
    // A missing directory also gives ENOENT, so this mapping alone reports 53 for it, not 76.
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrorDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrorPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
      return kErrorBadFileName;
    case EISDIR:
    case ELOOP:
    case EBUSY:
    case ETXTBSY:
      return kErrorPathFileAccess;
    case ENXIO:
    case ENODEV:
      return kErrorDeviceUnavailable;
    // Zero lands here too, so call this only after a real failure.
    default:
      return kErrorDeviceIo;
  }
}

}  // namespace lintel
