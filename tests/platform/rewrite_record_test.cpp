// SPDX-License-Identifier: MIT
#include "platform/rewrite_record.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "platform/failure.h"
#include "platform/posix_files.h"

namespace lintel {

namespace {
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const std::string kOld = "COM0:\r\n38400\r\n8\r\n1\r\nold content, longer than the new one\r\n\r\n";
const std::string kNew = "COM0:\r\n38400\r\n8\r\n1\r\nnew\r\n";

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

constexpr int kKilled = 99;
int stepToKill = -1;  // the step at which the child ends, counted from 0
int stepsSeen = 0;
void KillAtStep(const char*) {
  if (stepsSeen++ == stepToKill) _exit(kKilled);  // as SIGKILL would: nothing more runs
}

// The door's file in a folder it may not write (the BBS's): root gives the child up to
// nobody; anyone else is kept out of the folder by its mode.
class InPlaceRewriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/drift_inplace_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    chmod(root_.c_str(), 0755);
    fs::create_directories(folder());
    fs::create_directories(records());
    if (geteuid() == 0) {
      chown(records().c_str(), kNobody, kNobody);
    }
    chmod(records().c_str(), 0700);
  }
  void TearDown() override {
    chmod(folder().c_str(), 0755);
    fs::remove_all(root_);
  }
  std::string folder() const { return root_ + "/bbs"; }
  std::string records() const { return root_ + "/redo"; }
  std::string file() const { return folder() + "/DOOR.SYS"; }

  void PutOld() {
    chmod(folder().c_str(), 0755);
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << kOld;
    chmod(file().c_str(), 0666);
    if (geteuid() != 0) chmod(folder().c_str(), 0555);
  }
  // Becomes a door run, in this (child) process: the door's user, the records here,
  // ended at step killAt of the rewrite steps, if any. Never returns.
  [[noreturn]] void RunAsDoor(const std::function<int(PosixFiles&)>& body, int killAt) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(100);
    stepToKill = killAt;
    stepsSeen = 0;
    SetRewriteStepHook(killAt >= 0 ? KillAtStep : nullptr);
    std::string redo = records();
    PosixFiles files(folder(), [redo](std::string_view name) -> std::optional<std::string> {
      if (name == "LINTEL_REDO_DIR") return redo;
      return std::nullopt;
    });
    try {
      _exit(body(files));
    } catch (const RuntimeFailure& failure) {
      _exit(failure.errorNumber());
    }
  }
  // A door run in a child; its exit status.
  int AsDoor(const std::function<int(PosixFiles&)>& body, int killAt = -1) {
    pid_t pid = fork();
    if (pid == 0) RunAsDoor(body, killAt);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static int Replace(PosixFiles& files) {
    files.ReplaceWhole("door.sys", kNew);
    return 1;  // ran to the end: the step to kill at lies beyond the last
  }
  // The next run: what its first read of the file gives.
  std::string NextRunReads(int killAt = -1) {
    std::string got;
    int pipeFds[2];
    EXPECT_EQ(0, pipe(pipeFds));
    pid_t pid = fork();
    if (pid == 0) {
      close(pipeFds[0]);
      RunAsDoor(
          [&](PosixFiles& files) {
            std::string content = files.ReadAll("DOOR.SYS");
            for (std::string_view rest = content; !rest.empty();) {
              ssize_t put = write(pipeFds[1], rest.data(), rest.size());
              if (put <= 0) return 5;
              rest.remove_prefix(static_cast<size_t>(put));
            }
            return 0;
          },
          killAt);
    }
    close(pipeFds[1]);
    char buffer[65536];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
      got.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the next run failed";
    return got;
  }

  std::string root_;
};
}  // namespace

// A door killed at each system call of an in-place rewrite, then the next run: the file
// read is the old or the new one whole (the new one once its record was durable), and no
// record or temporary outlives that run. A kill while finishing is finished by the run after.
TEST_F(InPlaceRewriteTest, KilledAtEachStepThenTheNextRun) {
  bool tornSeen = false;
  bool finishedKilled = false;
  int step = 0;
  for (;; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    PutOld();
    int status = AsDoor(Replace, step);
    if (status == 1) break;  // no step left to kill at
    ASSERT_EQ(kKilled, status);
    std::string left = Read(file());
    EXPECT_TRUE(left == kOld || left == kNew || left.starts_with(kNew)) << left;
    bool torn = left != kOld && left != kNew;
    tornSeen |= torn;
    if (torn && !finishedKilled) {
      // The next run is killed too, in the middle of finishing: the one after finishes.
      EXPECT_EQ(kKilled,
                AsDoor([](PosixFiles& files) { return files.ReadAll("DOOR.SYS") == kNew ? 0 : 2; }, 1));
      finishedKilled = true;
    }
    std::string read = NextRunReads();
    EXPECT_TRUE(read == kOld || read == kNew) << read;
    if (torn) {
      EXPECT_EQ(kNew, read);
    }
    EXPECT_EQ(read, Read(file()));
    EXPECT_EQ(std::set<std::string>{}, Entries(records()));
    EXPECT_EQ(std::set<std::string>{"DOOR.SYS"}, Entries(folder()));
  }
  EXPECT_GE(step, 8);  // record, write, cut and sync were all passed through
  EXPECT_TRUE(tornSeen);
  EXPECT_TRUE(finishedKilled);
  EXPECT_EQ(kNew, Read(file()));
  struct stat st {};
  ASSERT_EQ(0, stat(file().c_str(), &st));
  EXPECT_EQ(0666u, st.st_mode & 07777);
}

// A door still running whose files another, killed, door was rewriting: its next open of
// that file finishes the rewrite before it reads, so it never takes the torn file for whole.
TEST_F(InPlaceRewriteTest, ARunningDoorFinishesARewriteBeforeItReads) {
  PutOld();
  int toReader[2], toWriter[2];
  ASSERT_EQ(0, pipe(toReader));
  ASSERT_EQ(0, pipe(toWriter));
  pid_t reader = fork();
  if (reader == 0) {
    close(toReader[1]);
    close(toWriter[0]);
    int result = AsDoor([&](PosixFiles& files) {
      bool first = files.ReadAll("DOOR.SYS") == kOld;  // records looked at: none yet
      char go = 0;
      if (write(toWriter[1], "r", 1) != 1 || read(toReader[0], &go, 1) != 1) return 3;
      return first && files.ReadAll("DOOR.SYS") == kNew ? 0 : 2;
    });
    _exit(result);
  }
  close(toReader[0]);
  close(toWriter[1]);
  char ready = 0;
  ASSERT_EQ(1, read(toWriter[0], &ready, 1));
  int ftruncateStep = 8;  // fallocate, five record steps, pwrite, then the cut
  ASSERT_EQ(kKilled, AsDoor(Replace, ftruncateStep));
  ASSERT_TRUE(Read(file()).starts_with(kNew) && Read(file()) != kNew) << "not torn: the steps moved";
  ASSERT_EQ(1, write(toReader[1], "g", 1));
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(kNew, Read(file()));
  close(toReader[1]);
  close(toWriter[0]);
}

// A real process killed by SIGKILL wherever it is, over and over, while it rewrites the
// file in place with contents of two lengths: the next run always reads one of them whole.
TEST_F(InPlaceRewriteTest, ARealProcessKilledAnywhereLeavesAWholeFile) {
  // Long enough that the writes themselves take a good part of each rewrite.
  const std::string kLong = std::string(1 << 16, 'l') + "\r\n", kShort = std::string(1 << 15, 's') + "\r\n";
  std::mt19937 random(12345);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    PutOld();
    int progress[2];
    ASSERT_EQ(0, pipe(progress));
    pid_t writer = fork();
    if (writer == 0) {
      close(progress[0]);
      RunAsDoor(
          [&](PosixFiles& files) {
            for (int i = 0;; ++i) {
              files.ReplaceWhole("DOOR.SYS", i % 2 == 0 ? kShort : kLong);
              if (write(progress[1], "x", 1) != 1) return 4;
            }
          },
          -1);
    }
    close(progress[1]);
    // Killed after a random number of rewrites, wherever in the next one it then is.
    int rewrites = static_cast<int>(random() % 30) + 1;
    char byte;
    for (int i = 0; i < rewrites; ++i) ASSERT_EQ(1, read(progress[0], &byte, 1));
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    close(progress[0]);
    std::string read = NextRunReads();
    EXPECT_TRUE(read == kLong || read == kShort) << read.size() << " bytes";
  }
}

}  // namespace lintel
