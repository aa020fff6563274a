// driftcfg in a real terminal emulator: an 80x25 pane of a private tmux server, its
// screen read back with capture-pane. Skipped where tmux is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ToolResult {
  int status = -1;
  std::string out;
};

// Runs a program (no shell) and collects its standard output.
ToolResult RunTool(std::vector<std::string> argv) {
  int output[2];
  if (pipe(output) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    dup2(output[1], 1);
    close(output[0]);
    close(output[1]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    unsetenv("TMUX");
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(output[1]);
  ToolResult result;
  char buffer[4096];
  for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, got);
  close(output[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

class DriftcfgTmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (RunTool({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
    char name[] = "/tmp/driftcfg_tmux_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    root_ = name;
    fs::create_directory(root_ / "work");
    socket_ = "driftcfg_test_" + std::to_string(getpid());
  }
  void TearDown() override {
    if (root_.empty()) return;
    Tmux({"kill-server"});
    fs::remove_all(root_);
  }

  ToolResult Tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return RunTool(arguments);
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows(1);  // rows[1] is the first row
    std::istringstream in(Tmux({"capture-pane", "-p", "-t", "cfg"}).out);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    rows.resize(26);
    return rows;
  }
  // Polls the pane until the text shows; false after 20 seconds.
  bool WaitForText(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const std::string& row : Rows())
        if (row.find(text) != std::string::npos) return true;
      poll(nullptr, 0, 20);
    }
    return false;
  }
  void Answer(const std::string& text) {
    Tmux({"send-keys", "-t", "cfg", "-l", text});
    Tmux({"send-keys", "-t", "cfg", "Enter"});
  }

  fs::path root_;
  std::string socket_;
};

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST_F(DriftcfgTmuxTest, ScreensShowInAnEightyByTwentyFivePane) {
  // The pane stays open after driftcfg (cat waits on it) so its last screen can be read;
  // the exit status goes to a file.
  std::string command = Quoted(DRIFTCFG_PATH) + "; echo $? > " + Quoted((root_ / "status").string()) +
                        "; exec cat > /dev/null";
  ASSERT_EQ(0, Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "cfg", "-c", (root_ / "work").string(),
                     command})
                   .status);
  ASSERT_TRUE(WaitForText("Enter data file name"));
  std::vector<std::string> rows = Rows();
  EXPECT_EQ("\u2551 DRIFTLETTER * VERSION 1.00 FOR SPITFIRE\u2551", rows[3]);
  EXPECT_EQ("DEFAULT = DRIFT10.CFG", rows[9]);
  EXPECT_EQ("Enter data file name [ENTER=DEFAULT] ?", rows[11]);
  Answer("");
  ASSERT_TRUE(WaitForText("ENTER DATA FILE TYPE"));
  Answer("SFDOORS.DAT");
  ASSERT_TRUE(WaitForText("ENTER YOUR BBS NAME"));
  EXPECT_EQ("EXAMPLE: Quillon SUPPORT BBS", Rows()[10]);
  Answer("Harbor Light");
  ASSERT_TRUE(WaitForText("FIRST NAME"));
  Answer("Milo");
  ASSERT_TRUE(WaitForText("LAST NAME"));
  Answer("Tremaine");
  ASSERT_TRUE(WaitForText("(For more information see DRIFT.DOC)"));
  rows = Rows();
  EXPECT_EQ("Would you like to create a configurations file(s) For Other Nodes?", rows[9]);
  EXPECT_EQ("[Y/N]", rows[13]);
  EXPECT_EQ("         Saving Your Configuration File as DRIFT10.CFG", rows[15]);
  Answer("n");
  ASSERT_TRUE(WaitForText("Thank Your For Using"));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(root_ / "status") && std::chrono::steady_clock::now() < deadline) poll(nullptr, 0, 20);
  EXPECT_EQ("0\n", ReadFile(root_ / "status"));
  rows = Rows();
  EXPECT_EQ("\u2551Thank Your For Using Driftletter V 1.00!\u2551", rows[3]);
  EXPECT_EQ("\u2551     -= Configuration Utility =-        \u2551", rows[6]);
  EXPECT_EQ("SFDOORS.DAT\r\nHarbor Light\r\nMilo\r\nTremaine\r\n", ReadFile(root_ / "work/DRIFT10.CFG"));
}

}  // namespace
