// SPDX-License-Identifier: MIT
#include "platform/console_terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fd_guard.h"
#include "platform/sysop_trace.h"

namespace lintel {

namespace {
// The same open file or device: a terminal opened again by its name is another
// description of the same device.
bool SameDevice(const struct stat& a, const struct stat& b) {
  // Device nodes are compared by the device number they stand for, since two nodes for one
  // terminal can differ in st_dev and st_ino.
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

ConsoleTerminal Refused(const std::string& path, const std::string& why) {
  return {-1, "LINTEL_CONSOLE " + EscapedForLog(path) + " is not used: " + why};
}
}  // namespace

// A descriptor that fstat rejects matches nothing, so two closed descriptors do not count as the
// same.
bool SameOpenDevice(int a, int b) {
  struct stat first, second;
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && SameDevice(first, second);
}

ConsoleTerminal OpenConsoleTerminal(const std::optional<std::string>& path,
                                    std::initializer_list<int> callerFds) {
  if (!path || path->empty()) return {};
  // O_NOCTTY keeps this open from making the terminal the door's controlling one; the guard closes
  // it on each refusal below.
  FdGuard fd(open(path->c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    // Saved at once, because building the message may overwrite errno.
    int error = errno;
    std::string why =
        std::string("it cannot be opened for reading and writing (") + std::strerror(error) + ")";
    if (error == EACCES || error == EPERM)
      why +=
          "; a sysop's own terminal is usually not writable by the BBS's user: give that user access to it "
          "(or run driftwatch as that user instead)";
    return Refused(*path, why);
  }
  struct stat console;
  if (!isatty(fd.get()) || fstat(fd.get(), &console) != 0) return Refused(*path, "it is not a terminal");
  // /dev/tty reports 5:0 whatever terminal is behind it, so the comparison with the callers'
  // descriptors below would not recognise it.
  if (S_ISCHR(console.st_mode) && console.st_rdev == makedev(5, 0))
    return Refused(*path, "it is the controlling terminal, which under a BBS is the caller's line");
  for (int caller : callerFds) {
    struct stat line;
    // A caller descriptor that is not open is passed over rather than causing a refusal.
    if (fstat(caller, &line) == 0 && SameDevice(console, line))
      return Refused(*path, "it is the caller's own line (the door's standard input or output)");
  }
  // Ownership passes to the receiver, which must close the descriptor.
  return {fd.release(), ""};
}

}  // namespace lintel
