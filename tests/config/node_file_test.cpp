// SPDX-License-Identifier: MIT
#include "config/node_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace lintel {

namespace {

namespace fs = std::filesystem;

// Exercises node file names and node file writing against the real file system. Each test gets its
// own temporary directory, which serves as the base for resolving names and is removed afterwards.
// Name resolution reads its variables from a map in the fixture, so drive mappings don't depend on
// the process environment. The writing tests look at the file through a second stream while
// NodeFile still has it open, and provoke real system errors instead of simulating them.
class NodeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the name must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/driftcfg_node_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    root_ = name;
  }
  void TearDown() override { fs::remove_all(root_); }

  void Touch(const std::string& relative) {
    fs::create_directories(fs::path(root_ + "/" + relative).parent_path());
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // the test goes on.
    std::ofstream(root_ + "/" + relative) << "old\r\n";
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  std::string Resolve(const std::string& answer) {
    // The lookup answers nullopt for an unset variable, which is how a drive without a mapping is
    // told apart.
    return ResolveNodeFileName(answer, root_, [this](std::string_view name) -> std::optional<std::string> {
      auto found = environment_.find(std::string(name));
      if (found == environment_.end()) return std::nullopt;
      return found->second;
    });
  }

  std::string root_;
  std::map<std::string, std::string> environment_;
};

TEST_F(NodeFileTest, ResolvesDosStyleNames) {
  Touch("drift10.cfg");
  Touch("Doors/Node1/DRIFT.CFG");
  // Three spellings side by side need a file system that respects case; on one that ignores it
  // they would be a single file.
  Touch("both/NODE.CFG");
  Touch("both/node.cfg");
  Touch("both/Node.cfg");
  fs::create_directories(root_ + "/drive_d/Bbs");
  environment_["LINTEL_DRIVE_D"] = root_ + "/drive_d";
  struct Case {
    const char* answer;
    std::string path;
  };
  // Each part of a path is matched on its own: an exact spelling first, then one that differs in
  // case. For NoDe.CfG three files qualify, and NODE.CFG wins because upper-case letters have
  // lower byte values.
  const Case kCases[] = {
      {"DRIFT10.CFG", root_ + "/drift10.cfg"},  // existing file, other case
      {"NEW.CFG", root_ + "/NEW.CFG"},          // new file as typed
      {"doors\\NODE1\\drift.cfg", root_ + "/Doors/Node1/DRIFT.CFG"},
      {"DOORS/NODE2/X.CFG", root_ + "/Doors/NODE2/X.CFG"},  // missing directory stays as typed
      {"both\\node.cfg", root_ + "/both/node.cfg"},         // the exact spelling wins
      {"both\\NoDe.CfG", root_ + "/both/NODE.CFG"},         // else the first in byte order
      {"d:\\BBS\\NODE3.CFG", root_ + "/drive_d/Bbs/NODE3.CFG"},
      {"D:NODE4.CFG", root_ + "/drive_d/NODE4.CFG"},
      {"Q:\\DOORS\\DRIFT10.CFG", "/DOORS/DRIFT10.CFG"},  // unmapped drive: the root
      {"doors\\..\\Drift10.Cfg", root_ + "/drift10.cfg"},
      {"$HOME/~;`x`", root_ + "/$HOME/~;`x`"},  // nothing but a path
      {"doors\\", root_ + "/Doors/"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.path, Resolve(c.answer)) << c.answer;
}

TEST_F(NodeFileTest, RelativeNamesStartInTheCurrentDirectoryWithoutBase) {
  EXPECT_EQ("DRIFT10.CFG", ResolveNodeFileName("DRIFT10.CFG", "", ProcessEnvironment));
}

TEST_F(NodeFileTest, WritesCrLfLinesAndEmptiesAnExistingFile) {
  Touch("NODE.CFG");
  std::string path = root_ + "/NODE.CFG";
  NodeFile file;
  file.Create("NODE.CFG", path);
  // Touch left "old" in the file, so an empty read shows that Create truncates at once, before a
  // line is written.
  EXPECT_EQ("", Read(path));
  file.WriteLine("SFDOORS.DAT");
  EXPECT_EQ("SFDOORS.DAT\r\n", Read(path));  // out before the next answer
  file.WriteLine("");
  file.Close();
  EXPECT_EQ("SFDOORS.DAT\r\n\r\n", Read(path));
  EXPECT_EQ(2, file.LinesWritten());
}

TEST_F(NodeFileTest, ReportsFilesThatCannotBeCreatedOrWritten) {
  fs::create_directories(root_ + "/dir");
  ASSERT_EQ(0, mkfifo((root_ + "/fifo").c_str(), 0600));
  ASSERT_EQ(0, mkfifo((root_ + "/read fifo").c_str(), 0600));
  // A non-blocking open for writing fails on a FIFO that has no reader. Holding this end open
  // takes that failure away, so the refusal must come from the check of the file type. O_NONBLOCK
  // also lets this open return without waiting for a writer.
  int reader = open((root_ + "/read fifo").c_str(), O_RDONLY | O_NONBLOCK);  // the open would succeed
  ASSERT_GE(reader, 0);
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = root_ + "/sock";
  // Strictly less leaves room for the terminating zero, which the zero-initialised address already
  // supplies.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
  struct Case {
    std::string shown, host;
    const char* message;
  };
  // The shown name is what the message quotes; the host path is added as "(as ...)" when the two
  // differ, so /dev/full appears once. An embedded NUL is shown as a question mark.
  const Case kCases[] = {
      {"C:\\NOWHERE\\DRIFT10.CFG", root_ + "/NOWHERE/DRIFT10.CFG",
       "cannot create \"C:\\NOWHERE\\DRIFT10.CFG\" (as "},
      {"dir", root_ + "/dir", "Is a directory"},
      {"fifo", root_ + "/fifo", ": Not a regular file"},
      {"read fifo", root_ + "/read fifo", ": Not a regular file"},
      {"sock", socketPath, ": Not a regular file"},
      {"/dev/full", "/dev/full", "cannot create \"/dev/full\": Not a regular file"},
      {std::string(300, 'X'), root_ + "/" + std::string(300, 'X'), "File name too long"},
      {std::string("A\0B", 3), root_ + "/" + std::string("A\0B", 3), "cannot create \"A?B\" (as "},
  };
  for (const Case& c : kCases) {
    NodeFile file;
    try {
      file.Create(c.shown, c.host);
      ADD_FAILURE() << "created " << c.host;
    } catch (const NodeFileError& failure) {
      EXPECT_NE(std::string::npos, std::string(failure.what()).find(c.message)) << failure.what();
    }
  }
  // Passed on as a C string, "A\0B" would end at the NUL and create a file named A.
  EXPECT_FALSE(fs::exists(root_ + "/A"));
  char byte;
  // A read of 0 means end of file: the FIFO is empty and no writer still has it open.
  EXPECT_EQ(0, read(reader, &byte, 1));  // nothing reached the FIFO's reader
  close(reader);
  close(listener);
  EXPECT_TRUE(fs::is_fifo(root_ + "/fifo"));
}

// A disk that fills in the middle of a line: the file keeps the whole lines before it.
TEST_F(NodeFileTest, FullDiskLeavesOnlyWholeLines) {
  std::string path = root_ + "/NODE.CFG";
  // The size limit holds for a whole process and a lowered hard limit can't generally be raised
  // again, so it is set in a child.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ ends the process; ignored, the write fails with EFBIG and NodeFile can
    // report it.
    signal(SIGXFSZ, SIG_IGN);
    // A line takes 8 + 2 = 10 bytes. Two fit into 25, and the third could leave 5 bytes behind,
    // which must be gone from the file afterwards.
    struct rlimit limit = {25, 25};
    setrlimit(RLIMIT_FSIZE, &limit);
    NodeFile file;
    file.Create("NODE.CFG", path);
    file.WriteLine("12345678");
    file.WriteLine("12345678");
    try {
      file.WriteLine("12345678");
    } catch (const NodeFileError& failure) {
      bool named =
          std::string(failure.what()) == "cannot write \"NODE.CFG\" (as " + path + "): File too large";
      // _exit skips TearDown and the test framework in the child, so the directory survives for
      // the parent to read. Status 2 means a wrong message or line count, 1 that no exception
      // came.
      _exit(file.LinesWritten() == 2 && named ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ("12345678\r\n12345678\r\n", Read(path));
}

}  // namespace

}  // namespace lintel
