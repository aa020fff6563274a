// SPDX-License-Identifier: MIT
// The yardstick for the door's echo figures: a terminal set raw, and every read written
// straight back, one blocking read and one write per batch of input. bench/wait_bench.py
// runs it on a pseudo-terminal beside the door.
#include <termios.h>
#include <unistd.h>

int main() {
  termios mode{};
  if (tcgetattr(STDIN_FILENO, &mode) == 0) {
    cfmakeraw(&mode);
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  }
  char buffer[16384];
  for (;;) {
    ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) return 0;
    for (ssize_t from = 0; from < count;) {
      ssize_t written = write(STDOUT_FILENO, buffer + from, static_cast<size_t>(count - from));
      if (written <= 0) return 0;
      from += written;
    }
  }
}
