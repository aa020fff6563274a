// The sysop console of the built door in a real terminal: driftdoor in an 80x25 pane of
// a private tmux server (the sysop's screen and keyboard), a caller on a pseudo-terminal
// as COM1. The sysop's keys go in with send-keys; what each side sees is read back.
// Skipped where tmux is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr auto kDeadline = std::chrono::seconds(20);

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
    setenv("LANG", "C.UTF-8", 1);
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

// The caller's end of COM1: the master of a pseudo-terminal. It answers the door's
// cursor-position request as an ANSI terminal does.
class CallerLine {
 public:
  CallerLine() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
    if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~CallerLine() {
    if (master_ >= 0) close(master_);
  }
  const std::string& SlavePath() const { return slave_; }
  const std::string& Received() const { return received_; }
  void Send(const std::string& bytes) {
    ssize_t ignored = write(master_, bytes.data(), bytes.size());
    (void)ignored;
  }
  // Waits until the text arrives at or after `from`; its position, or npos after 20 s.
  size_t WaitFor(const std::string& text, size_t from = 0) {
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
      size_t at = received_.find(text, from);
      if (at != std::string::npos) return at;
      if (std::chrono::steady_clock::now() >= deadline) return std::string::npos;
      pollfd wait{master_, POLLIN, 0};
      poll(&wait, 1, 100);
      char buffer[4096];
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got > 0) received_.append(buffer, got);  // EIO before the door opens the line: wait
      if (!answered_ && received_.find("\x1b[6n") != std::string::npos) {
        Send("\x1b[1;1R");
        answered_ = true;
      }
    }
  }

 private:
  int master_ = -1;
  std::string slave_;
  std::string received_;
  bool answered_ = false;
};

// A 52-line DOOR.SYS for a caller on COM1 with 60 minutes and level 110.
std::vector<std::string> DoorSys() {
  return {"COM1:", "19200", "8", "3", "38400", "Y", "N", "Y", "Y", "Joe Caller",
          "Springfield, il", "217-555-1212", "217-555-1313", "secret", "110", "42",
          "01/31/93", "3600", "60", "GR", "23", "Y", "1,2,3", "  2", "12/31/99", "57", "Z",
          "5", "17", "120", "2048", "05/12/70", "C:\\BBS\\MAIN", "C:\\BBS\\GEN", "Sam Sysop",
          "joe", "02:00", "Y", "Y", "Y", "7", "0", "01/30/93", "10:15", "21:40", "999", "2",
          "300", "1200", "regular caller", "11", "4"};
}

class SysopTmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (RunTool({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
    char name[] = "/tmp/drift_sysop_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    root_ = name;
    socket_ = "drift_sysop_" + std::to_string(getpid());
    Write("DRIFT.DAT", {"Ann Elder", "The tide keeps its own time.", "So should we."});
    Write("DOOR.SYS", DoorSys());
    Write("DRIFT10.CFG", {(root_ / "DOOR.SYS").string(), "Harbor BBS", "Sam", "Sysop"});
  }
  void TearDown() override {
    if (root_.empty()) return;
    Tmux({"kill-server"});
    fs::remove_all(root_);
  }

  void Write(const std::string& file, const std::vector<std::string>& lines) {
    std::ofstream out(root_ / file, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(root_ / file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  ToolResult Tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return RunTool(arguments);
  }
  std::string Pane() { return Tmux({"capture-pane", "-p", "-t", "door"}).out; }
  // Polls the pane until the text shows; false after 20 seconds.
  bool WaitForPane(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (Pane().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  void Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"send-keys", "-t", "door"});
    Tmux(keys);
  }
  // A shell in an 80x25 pane, then the door started from it with these arguments.
  void StartDoor(const std::string& arguments, const std::string& com1) {
    Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "door", "/bin/sh", ";", "set-option", "-g",
          "status", "off"});
    std::string size;
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (size != "80x25\n" && std::chrono::steady_clock::now() < deadline) {
      size = Tmux({"display-message", "-p", "-t", "door", "#{pane_width}x#{pane_height}"}).out;
      if (size != "80x25\n") std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ("80x25\n", size);
    // The quotes split the markers, so the typed line itself never matches them.
    std::string command = "cd '" + root_.string() + "' && LINTEL_COM1='" + com1 +
                          "' COMSPEC=/bin/sh PS1='SYS''OP> ' '" DRIFTDOOR_PATH "' " + arguments +
                          "; echo DOOR-''EXIT-$?";
    Keys({"-l", command});
    Keys({"Enter"});
  }

  fs::path root_;
  std::string socket_;
};

TEST_F(SysopTmuxTest, SysopKeysChatAndShellWithACallerOnTheLine) {
  CallerLine caller;
  ASSERT_FALSE(caller.SlavePath().empty());
  StartDoor("DRIFT10.CFG", caller.SlavePath());
  size_t question = caller.WaitFor("Do You Want To leave A Thought");
  ASSERT_NE(std::string::npos, question) << caller.Received();
  ASSERT_TRUE(WaitForPane("Do You Want To leave A Thought")) << Pane();

  // Ten more minutes and one level up; the chat that follows proves they were taken.
  Keys({"Up"});
  Keys({"Up"});
  Keys({"Right"});
  Keys({"F10"});
  size_t chat = caller.WaitFor("Sysop CHAT active at ", question);
  ASSERT_NE(std::string::npos, chat) << caller.Received();
  ASSERT_TRUE(WaitForPane("Sysop CHAT active at ")) << Pane();
  caller.Send("hello ");
  ASSERT_TRUE(WaitForPane("hello")) << Pane();
  Keys({"-l", "sysop"});
  ASSERT_TRUE(WaitForPane("hello sysop")) << Pane();
  caller.Send("\x1b");  // the caller's Esc is no sysop key: the chat goes on
  caller.Send("!");
  ASSERT_TRUE(WaitForPane("hello sysop!")) << Pane();
  Keys({"Escape"});
  size_t ended = caller.WaitFor("Sysop CHAT ended at ", chat);
  ASSERT_NE(std::string::npos, ended) << caller.Received();
  ASSERT_NE(std::string::npos, caller.WaitFor("ENTER", ended));
  caller.Send("\r");
  size_t repainted = caller.WaitFor("Do You Want To leave A Thought", ended);
  ASSERT_NE(std::string::npos, repainted) << caller.Received();

  Keys({"F5"});
  size_t exited = caller.WaitFor("Sysop has exited to DOS ...", repainted);
  ASSERT_NE(std::string::npos, exited) << caller.Received();
  ASSERT_TRUE(WaitForPane("SYSOP>")) << Pane();
  Keys({"-l", "echo SH-$((6*7))"});
  Keys({"Enter"});
  ASSERT_TRUE(WaitForPane("SH-42")) << Pane();
  Keys({"-l", "exit"});
  Keys({"Enter"});
  size_t back = caller.WaitFor("I'm back. Thanks for waiting!", exited);
  ASSERT_NE(std::string::npos, back) << caller.Received();
  ASSERT_TRUE(WaitForPane("I'm back. Thanks for waiting!")) << Pane();
  caller.Send("\r");
  ASSERT_NE(std::string::npos, caller.WaitFor("Do You Want To leave A Thought", back));
  ASSERT_TRUE(WaitForPane("Do You Want To leave A Thought")) << Pane();
  std::string pane = Pane();
  EXPECT_EQ(std::string::npos, pane.find("SH-42")) << "the shell's output was not cleared:\n" << pane;

  caller.Send("n");
  ASSERT_TRUE(WaitForPane("DOOR-EXIT-0")) << Pane();
  std::vector<std::string> written = Lines("DOOR.SYS");
  ASSERT_GE(written.size(), 19u);
  EXPECT_EQ("111", written[15 - 1]);
  // 60 + 10 minutes, less a minute when the run crossed one; the chat is not charged.
  int timeLeft = std::stoi(written[19 - 1]);
  EXPECT_GE(timeLeft, 69);
  EXPECT_LE(timeLeft, 71);
  EXPECT_EQ(std::string::npos, caller.Received().find("HOME=Help"));  // the status rows stay local
}

TEST_F(SysopTmuxTest, LocalRunShellAndBack) {
  StartDoor("LOCAL", "/dev/null");
  ASSERT_TRUE(WaitForPane("Do You Want To leave A Thought")) << Pane();
  ASSERT_TRUE(WaitForPane("The tide keeps its own time.")) << Pane();
  Keys({"F5"});
  ASSERT_TRUE(WaitForPane("SYSOP>")) << Pane();
  Keys({"-l", "echo SH-$((6*7))"});
  Keys({"Enter"});
  ASSERT_TRUE(WaitForPane("SH-42")) << Pane();
  Keys({"-l", "exit"});
  Keys({"Enter"});
  ASSERT_TRUE(WaitForPane("I'm back. Thanks for waiting!")) << Pane();
  Keys({"Enter"});
  ASSERT_TRUE(WaitForPane("The tide keeps its own time.")) << Pane();
  ASSERT_TRUE(WaitForPane("Do You Want To leave A Thought")) << Pane();
  Keys({"n"});
  ASSERT_TRUE(WaitForPane("DOOR-EXIT-0")) << Pane();
}

}  // namespace
