// SPDX-License-Identifier: MIT
// hand_over_socket FD PROGRAM [ARGS...]: runs PROGRAM with the connection on standard
// input moved to descriptor FD and the standard streams on /dev/null, the way a BBS
// hands a door its caller's socket by DOOR32.SYS. Used under socat's EXEC with nofork.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>


int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: hand_over_socket FD PROGRAM [ARGS...]\n");
    return 2;
  }
  int fd = std::atoi(argv[1]);
  if (fd < 3 || dup2(STDIN_FILENO, fd) < 0) return 2;
  int null = open("/dev/null", O_RDWR);
  if (null < 0) return 2;
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  if (null > STDERR_FILENO) close(null);
  execv(argv[2], argv + 2);
  std::perror("execv");
  return 127;
}
