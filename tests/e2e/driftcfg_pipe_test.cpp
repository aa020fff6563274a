// SPDX-License-Identifier: MIT
// driftcfg fed by a script on a pipe, its output going to files: plain text, the files
// it leaves, its messages and exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace lintel {

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

struct Result {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out, err;
};

// Tests run in work/, while the captured out and err files sit beside it in root_, so a check of
// what driftcfg left in work/ doesn't meet the harness's own files.
class DriftcfgPipeTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/driftcfg_pipe_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    root_ = name;
    fs::create_directory(root_ / "work");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs driftcfg in work/ with the script on its standard input.
  // limitFileSize: no file may grow past 4 KiB (a full disk, on a regular file).
  Result Run(const std::string& script, std::vector<std::string> arguments = {},
             std::vector<std::string> environment = {}, bool limitFileSize = false) {
    int input[2];
    EXPECT_EQ(0, pipe(input));
    pid_t child = fork();
    if (child == 0) {
      dup2(input[0], 0);
      close(input[0]);
      // The child must drop its copy of the write end too: while it stayed open, driftcfg would
      // hold its own input open and never see it end.
      close(input[1]);
      // Output goes to files rather than pipes, so the child can't block on a full pipe while the
      // parent is still writing or waiting. O_TRUNC gives a second Run in one test a fresh
      // capture.
      int out = open((root_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open((root_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(err, 2);
      if (chdir((root_ / "work").c_str()) != 0) _exit(120);
      if (limitFileSize) {
        // An ignored signal stays ignored across execv. With the default action the kernel would
        // end driftcfg at the limit; ignored, the write fails with EFBIG, which is the "File too
        // large" the test expects.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      // putenv keeps the pointer it is given, so the strings must live until execv; as parameters
      // of Run they do.
      for (std::string& variable : environment) putenv(variable.data());
      std::vector<char*> argv = {const_cast<char*>(DRIFTCFG_PATH)};
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execv(DRIFTCFG_PATH, argv.data());
      // Reached when execv fails. _exit leaves the child without running the exit handlers or
      // flushing the buffers it inherited from the test; 127 and the 120 above tell the two setup
      // failures apart.
      _exit(127);
    }
    close(input[0]);
    // A run that reads none of its input (--version) may be gone before the script is
    // written: that write fails with EPIPE instead of killing the test.
    void (*oldPipe)(int) = signal(SIGPIPE, SIG_IGN);
    ssize_t written = write(input[1], script.data(), script.size());
    if (!(written < 0 && errno == EPIPE)) {
      EXPECT_EQ(static_cast<ssize_t>(script.size()), written);
    }
    signal(SIGPIPE, oldPipe);
    // This is the end of input for driftcfg: a script that stops early is noticed here.
    close(input[1]);
    Result result;
    int status = 0;
    // Polling with WNOHANG puts a bound on a hung run. After the kill, WIFEXITED is false and
    // result.status keeps its -1.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "driftcfg did not end";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.out = ReadFile(root_ / "out");
    result.err = ReadFile(root_ / "err");
    return result;
  }

  fs::path root_;
};

TEST_F(DriftcfgPipeTest, ScriptWritesNodeFilesAndPlainText) {
  // The empty first line takes the default name DRIFT10.CFG, four answers follow, "y" opens a
  // second node with node2.cfg and its four answers, and N ends the run. The blanks around Milo
  // are not stored.
  Result result = Run("\nSFDOORS.DAT\nHarbor Light\n  Milo \nTremaine\ny\nnode2.cfg\nDOOR.SYS\nB\nF\nL\nN\n");
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  EXPECT_EQ("SFDOORS.DAT\r\nHarbor Light\r\nMilo\r\nTremaine\r\n", ReadFile(root_ / "work/DRIFT10.CFG"));
  EXPECT_EQ("DOOR.SYS\r\nB\r\nF\r\nL\r\n", ReadFile(root_ / "work/node2.cfg"));
  EXPECT_EQ(std::string::npos, result.out.find('\x1b'));  // no terminal, no screen control
  // A pipe has no echo, so the answer after the prompt was written by driftcfg itself.
  EXPECT_NE(std::string::npos, result.out.find("ENTER YOUR BBS NAME ? Harbor Light\n"));
  EXPECT_NE(std::string::npos, result.out.find("\u2551Thank Your For Using Driftletter V 1.00!\u2551"));
}

TEST_F(DriftcfgPipeTest, DosNamesReachMappedDrivesAndExistingNamesInAnyCase) {
  fs::create_directories(root_ / "drive_c/Doors");
  std::ofstream(root_ / "drive_c/Doors/drift10.cfg") << "old\r\n";
  // The first name is mapped to drive_c/Doors/drift10.cfg although its case differs. The second is
  // an answer, not a file to open, and is stored as typed.
  Result result = Run("C:\\DOORS\\DRIFT10.CFG\nC:\\BBS\\GTUSER.BBS\nB\nF\nL\nN\n", {},
                      {"LINTEL_DRIVE_C=" + (root_ / "drive_c").string()});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ("C:\\BBS\\GTUSER.BBS\r\nB\r\nF\r\nL\r\n", ReadFile(root_ / "drive_c/Doors/drift10.cfg"));
  // One entry means the old file was replaced and no DRIFT10.CFG appeared next to it.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(root_ / "drive_c/Doors"), fs::directory_iterator()));
}

TEST_F(DriftcfgPipeTest, FailuresNameTheFileAndTheReason) {
  // The FIFO is in upper case while the script types node1.cfg, so the message has to show both
  // the typed name and the one found.
  ASSERT_EQ(0, mkfifo((root_ / "work/NODE1.CFG").c_str(), 0600));
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> arguments;
    int status;
    const char* err;
    bool limitFileSize = false;
  };
  const Case kCases[] = {
      {"full disk",
       "full.cfg\n" + std::string(5000, 'X') + "\n",
       {},
       1,
       "driftcfg: cannot write \"full.cfg\": File too large\n",
       true},
      {"missing directory",
       "nodes\\node1.cfg\n",
       {},
       1,
       "driftcfg: cannot create \"nodes\\node1.cfg\" (as nodes/node1.cfg): No such file or directory\n"},
      // Refused at once, as a directory is; never waiting in open for a reader.
      {"a FIFO",
       "node1.cfg\nSFDOORS.DAT\n",
       {},
       1,
       "driftcfg: cannot create \"node1.cfg\" (as NODE1.CFG): Not a regular file\n"},
      {"a device",
       "/dev/full\nSFDOORS.DAT\n",
       {},
       1,
       "driftcfg: cannot create \"/dev/full\": Not a regular file\n"},
      {"a directory", ".\n", {}, 1, "driftcfg: cannot create \".\": Is a directory\n"},
      {"input ends inside a node",
       "A.CFG\nSFDOORS.DAT\n",
       {},
       3,
       "driftcfg: input ended before \"A.CFG\" was complete: 1 of 4 lines written\n"},
      {"an argument", "", {"DRIFT10.CFG"}, 2, "usage: driftcfg\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Result result = Run(c.script, c.arguments, {}, c.limitFileSize);
    EXPECT_EQ(c.status, result.status);
    // Position 0 makes this a prefix match: driftcfg may print more after the expected text.
    EXPECT_EQ(0u, result.err.find(c.err)) << result.err;
  }
  // The cases share one work/ directory, so what they left can be checked together. A.CFG holds
  // the one line of four that was answered.
  EXPECT_EQ("SFDOORS.DAT\r\n", ReadFile(root_ / "work/A.CFG"));
  // The answer is 5002 bytes with its CR LF, past the 4096 limit, and no part of it may stay in
  // the file.
  EXPECT_EQ("", ReadFile(root_ / "work/full.cfg"));
  EXPECT_TRUE(fs::is_fifo(root_ / "work/NODE1.CFG"));
  EXPECT_FALSE(fs::exists(root_ / "work/DRIFT10.CFG"));
}

// A UTF-8 script: the texts stored in code page 437 and echoed back as UTF-8.
TEST_F(DriftcfgPipeTest, Utf8AnswersAreStoredInCodePage437) {
  Result result = Run("\nSFDOORS.DAT\nCaf\u00e9 \u2592 BBS\nJos\u00e9\nN\u00fa\u00f1ez \u20ac\nN\n");
  EXPECT_EQ(0, result.status) << result.err;
  // The literal is split before "ez" because a hex escape takes all hex digits that follow, and
  // the e would join \xA4. The euro sign has no place in code page 437 and becomes a question
  // mark, in the file and in the echo.
  EXPECT_EQ(
      "SFDOORS.DAT\r\nCaf\x82 \xB1 BBS\r\nJos\x82\r\nN\xA3\xA4"
      "ez ?\r\n",
      ReadFile(root_ / "work/DRIFT10.CFG"));
  EXPECT_NE(std::string::npos, result.out.find("ENTER YOUR BBS NAME ? Caf\u00e9 \u2592 BBS\n")) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("ENTER THE SYSOP'S LAST NAME ? N\u00fa\u00f1ez ?\n"))
      << result.out;
}

TEST_F(DriftcfgPipeTest, VersionTouchesNoFile) {
  // The script is a complete set of answers, so a run that went on to the prompts would leave
  // DRIFT10.CFG behind and fail the last check.
  Result result = Run("DRIFT10.CFG\nSFDOORS.DAT\nB\nF\nL\nN\n", {"--version"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("driftcfg " DRIFT_VERSION "\n", result.out);
  EXPECT_EQ("", result.err);
  EXPECT_TRUE(fs::is_empty(root_ / "work"));
}

}  // namespace

}  // namespace lintel
