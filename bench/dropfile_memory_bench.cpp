// SPDX-License-Identifier: MIT
// Peak memory of the built door reading and writing back a huge drop file.
//
// For DOOR.SYS, SFDOORS.DAT and GTUSER.BBS of about SIZE MB each (one huge line, and for
// the line-table families many short lines past the table too), runs
// `driftdoor DRIFT10.CFG` in a fresh node folder with standard input on /dev/null (the
// session ends at once: the drop file is read and written back) and prints the door's
// peak resident set size. A small program of its own, so that what a forked child
// carries over before its exec is next to nothing.
//
// Usage: dropfile_memory_bench [path/to/driftdoor] [SIZE_MB]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {
namespace fs = std::filesystem;

using Writer = std::function<void(const std::function<void(const std::string&)>&)>;

void Repeat(const std::function<void(const std::string&)>& put, char byte, size_t count) {
  const std::string chunk(1 << 20, byte);
  for (; count >= chunk.size(); count -= chunk.size()) put(chunk);
  put(std::string(count, byte));
}

void ShortLines(const std::function<void(const std::string&)>& put, char byte, size_t size) {
  std::string block;
  for (int i = 0; i < 1024; ++i) block += std::string(98, byte) + "\r\n";
  for (size_t done = 0; done + block.size() <= size; done += block.size()) put(block);
}

// The peak in kB and the exit code of the door run on this drop file.
std::pair<long, int> PeakOf(const std::string& door, const std::string& name, const Writer& write) {
  char pattern[] = "/tmp/drift_mem_XXXXXX";
  fs::path folder = mkdtemp(pattern);
  auto file = [&](const std::string& fileName, const Writer& body) {
    FILE* out = std::fopen((folder / fileName).c_str(), "wb");
    body([out](const std::string& piece) { std::fwrite(piece.data(), 1, piece.size(), out); });
    std::fclose(out);
  };
  file("DRIFT10.CFG", [&](auto put) { put(name + "\r\nHarbor Light\r\nMilo\r\nTremaine\r\n"); });
  file("DRIFT.DAT", [](auto put) { put("Old Author\r\nold line one\r\nold line two\r\n"); });
  file(name, write);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execl(door.c_str(), door.c_str(), "DRIFT10.CFG", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  fs::remove_all(folder);
  return {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
}  // namespace

int main(int argc, char** argv) {
  std::string door =
      argc > 1 ? argv[1]
               : (fs::canonical("/proc/self/exe").parent_path().parent_path() / "driftdoor").string();
  size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 200;
  size_t size = megabytes << 20;
  std::printf("%s, drop files of %zu MB\n", door.c_str(), megabytes);
  struct Case {
    const char* name;
    const char* shape;
    Writer write;
  } cases[] = {
      {"DOOR.SYS", "one huge line",
       [&](auto put) {
         put("COM1:\r\n2400\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nN\r\nY\r\n");
         Repeat(put, 'A', size);
         put("\r\n");
       }},
      {"DOOR.SYS", "many lines",
       [&](auto put) {
         put("COM1:\r\n2400\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nN\r\nY\r\nADA LOVELACE\r\n");
         ShortLines(put, 'y', size);
       }},
      {"SFDOORS.DAT", "one huge line",
       [&](auto put) {
         put("7\r\n");
         Repeat(put, 'A', size);
         put("\r\nsecret\r\nAda\r\n2400\r\n1\r\n45\r\n");
       }},
      {"SFDOORS.DAT", "many lines",
       [&](auto put) {
         put("7\r\nAda Lovelace\r\nsecret\r\nAda\r\n2400\r\n1\r\n45\r\n");
         ShortLines(put, 's', size);
       }},
      {"GTUSER.BBS", "one huge line",
       [&](auto put) {
         put("A ");
         Repeat(put, 'X', size);
         put(" DOE 555 2400 ANSI 12-20-93 60 45 10:21\r\n");
       }},
  };
  for (const Case& c : cases) {
    auto [kilobytes, code] = PeakOf(door, c.name, c.write);
    std::printf("  %-12s %-14s peak %8.1f MB  (exit %d)\n", c.name, c.shape, kilobytes / 1024.0, code);
  }
  return 0;
}
