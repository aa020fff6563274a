// SPDX-License-Identifier: MIT
// driftcfg at its prompts on a pseudo-terminal, as a sysop meets it: the test waits for
// each prompt, types the answer, and reads the screen through a small terminal model.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace lintel {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Counted anew for each WaitFor and WaitForEnd, not for a whole test.
constexpr auto kDeadline = std::chrono::seconds(20);

// An 80x25 terminal: enough of ANSI for driftcfg (CUP, ED, EL, SGR) and the tty's echo.
// Colours are kept as PC colour numbers, so expectations read like the screen's texts.
class TerminalModel {
 public:
  struct Cell {
    char32_t character = ' ';
    int foreground = 7, background = 0;
  };

  // The parser's state lives in members, so an escape sequence or a UTF-8 character cut in two by
  // a read continues with the next call.
  void Feed(std::string_view bytes) {
    for (char c : bytes) Take(static_cast<unsigned char>(c));
  }
  // Row (1-based) as UTF-8, blanks at the end dropped.
  std::string Row(int row) const {
    std::string text;
    for (const Cell& cell : cells_[row - 1]) AppendUtf8(text, cell.character);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Row and column are 1-based and unchecked: 1 to 25 and 1 to 80.
  const Cell& At(int row, int column) const { return cells_[row - 1][column - 1]; }

 private:
  // Handles code points up to U+FFFF. U+2550 takes the last branch and becomes E2 95 90.
  static void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // The escape states come first, so the bytes of a sequence are never printed. After ESC a byte
  // other than '[' is swallowed and ends the sequence; within a CSI the first byte that is not a
  // digit, ';' or '?' is its final byte.
  void Take(unsigned char byte) {
    if (state_ == kEscape) {
      state_ = byte == '[' ? kCsi : kGround;
      parameters_.clear();
      return;
    }
    if (state_ == kCsi) {
      if ((byte >= '0' && byte <= '9') || byte == ';' || byte == '?') {
        parameters_ += static_cast<char>(byte);
      } else {
        Csi(byte);
        state_ = kGround;
      }
      return;
    }
    if (byte == 0x1B) {
      state_ = kEscape;
    } else if (byte == '\r') {
      column_ = 0;
    } else if (byte == '\n') {
      // A line feed keeps the column; returning to the left edge takes a '\r' of its own.
      LineFeed();
    } else if (byte == '\b') {
      if (column_ > 0) --column_;
    } else if (byte >= 0xC0) {
      // The lead byte gives the top bits and the number of bytes to come. For E2 95 90, pending_
      // goes 0x2, 0x95, 0x2550, and the character is put when following_ reaches 0.
      pending_ = byte & (byte >= 0xE0 ? 0x0F : 0x1F);
      following_ = byte >= 0xE0 ? 2 : 1;
    } else if (byte >= 0x80 && following_ > 0) {
      pending_ = (pending_ << 6) | (byte & 0x3F);
      if (--following_ == 0) Put(pending_);
    } else if (byte >= 0x20 && byte < 0x7F) {
      Put(byte);
    }
  }
  void Put(char32_t character) {
    // column_ may rest at 80 after the last cell is filled. The wrap waits for the next character,
    // so a text that exactly fills a row doesn't move down or scroll.
    if (column_ >= 80) {
      column_ = 0;
      LineFeed();
    }
    cells_[row_][column_++] = {character, foreground_, background_};
  }
  void LineFeed() {
    if (row_ < 24) {
      ++row_;
      return;
    }
    // On the bottom row the cursor stays and the contents move up by one; the row that comes free
    // takes the current colours.
    for (int r = 0; r < 24; ++r) std::copy(cells_[r + 1], cells_[r + 1] + 80, cells_[r]);
    std::fill(cells_[24], cells_[24] + 80, Cell{' ', foreground_, background_});
  }
  // An empty parameter counts as 0, so ";5" gives {0, 5}, while no parameters at all give an empty
  // list. Csi relies on the difference.
  std::vector<int> Numbers() const {
    std::vector<int> numbers;
    std::stringstream in(parameters_);
    std::string part;
    while (std::getline(in, part, ';')) numbers.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
    return numbers;
  }
  void Csi(unsigned char final) {
    // ANSI and PC numbering swap red and blue: ANSI 1 is PC 4 and ANSI 4 is PC 1.
    static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::vector<int> n = Numbers();
    // Erased cells take the current colours, so clearing the screen after a background is set
    // paints it in that colour.
    Cell blank{' ', foreground_, background_};
    if (final == 'H') {
      // Positions arrive 1-based, and a missing or zero one means 1: "3;10" sets row_ 2 and
      // column_ 9, no parameters set 0 and 0. Clamping keeps the cursor inside cells_.
      row_ = std::clamp(n.size() > 0 && n[0] > 0 ? n[0] - 1 : 0, 0, 24);
      column_ = std::clamp(n.size() > 1 && n[1] > 0 ? n[1] - 1 : 0, 0, 79);
    } else if (final == 'J' && !n.empty() && n[0] == 2) {
      for (auto& row : cells_) std::fill(row, row + 80, blank);
    } else if (final == 'K') {
      std::fill(cells_[row_] + std::min(column_, 80), cells_[row_] + 80, blank);
    } else if (final == 'm') {
      if (n.empty()) n.push_back(0);
      // Codes apply in order: "0;97;44" resets to 7 on 0, then gives 15, then background 1. Bold
      // is not modelled, so the bright colours come from 90-97 and 100-107.
      for (int code : n) {
        if (code == 0) foreground_ = 7, background_ = 0;
        if (code >= 30 && code <= 37) foreground_ = kAnsiToPc[code - 30];
        if (code >= 90 && code <= 97) foreground_ = 8 + kAnsiToPc[code - 90];
        if (code >= 40 && code <= 47) background_ = kAnsiToPc[code - 40];
        if (code >= 100 && code <= 107) background_ = 8 + kAnsiToPc[code - 100];
      }
    }
  }

  enum { kGround, kEscape, kCsi } state_ = kGround;
  std::string parameters_;
  Cell cells_[25][80];
  int row_ = 0, column_ = 0, foreground_ = 7, background_ = 0;
  char32_t pending_ = 0;
  int following_ = 0;
};

// driftcfg on the slave side of a pseudo-terminal of 80x25, in its own session.
class PtyRun {
 public:
  explicit PtyRun(const fs::path& directory) {
    struct winsize size = {25, 80, 0, 0};
    int slave = -1;
    // If this fails, master_ and child_ stay -1: WaitFor then returns false at once and the
    // destructor has nothing to end.
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      // A process must lead its session to take a controlling terminal, so setsid comes before
      // TIOCSCTTY. Without that terminal neither Ctrl-C nor a hang-up would reach driftcfg as a
      // signal.
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      close(slave);
      // A master left open in the child would keep the terminal alive after HangUp closes the
      // test's end.
      close(master_);
      if (chdir(directory.c_str()) != 0) _exit(120);
      setenv("TERM", "xterm", 1);
      execl(DRIFTCFG_PATH, DRIFTCFG_PATH, static_cast<char*>(nullptr));
      _exit(127);
    }
    // With the slave still open here, reading the master would not fail once driftcfg is gone, and
    // WaitForEnd would run to its deadline.
    close(slave);
  }
  // Covers a test that left early through a failed ASSERT. ended_ keeps a process already waited
  // for from being signalled again, when its number may belong to another.
  ~PtyRun() {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads until text appears after the last text waited for; false at the deadline.
  bool WaitFor(std::string_view text) {
    auto deadline = Clock::now() + kDeadline;
    for (;;) {
      // The search runs over the raw output, escape sequences included, so a text with a colour
      // change inside it is not found.
      std::size_t found = output_.find(text, searchFrom_);
      if (found != std::string::npos) {
        // Moving past the match lets a test wait for the same prompt twice and get its second
        // appearance, as after "Redo from start".
        searchFrom_ = found + text.size();
        return true;
      }
      if (!ReadSome(deadline)) return false;
    }
  }
  void Type(std::string_view keys) {
    ASSERT_EQ(static_cast<ssize_t>(keys.size()), write(master_, keys.data(), keys.size()));
  }
  // Reads to the end of the output and waits for the program; its wait status.
  int WaitForEnd() {
    auto deadline = Clock::now() + kDeadline;
    // The output is drained before waiting, since a program blocked on a full terminal buffer
    // would not end. After HangUp this loop stops at once.
    while (ReadSome(deadline)) {
    }
    int status = 0;
    while (waitpid(child_, &status, WNOHANG) == 0 && Clock::now() < deadline) poll(nullptr, 0, 10);
    ended_ = true;
    return status;
  }
  // Closing the last master descriptor makes the kernel send SIGHUP to the session leader, here
  // driftcfg. The -1 tells ReadSome and the destructor that it is closed.
  void HangUp() {
    close(master_);
    master_ = -1;
  }

  const TerminalModel& Screen() const { return screen_; }
  const std::string& Output() const { return output_; }

 private:
  bool ReadSome(Clock::time_point deadline) {
    if (master_ < 0) return false;
    // The time left is worked out on each call, so output that trickles in doesn't extend the
    // deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    struct pollfd ready = {master_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[4096];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;  // EIO once driftcfg has ended
    output_.append(buffer, static_cast<std::size_t>(got));
    screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    return true;
  }

  int master_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  std::string output_;
  std::size_t searchFrom_ = 0;
  TerminalModel screen_;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// 40 bars and two corners make 42 columns, which is why the right edge is checked at column 42.
std::string Border(const char* left, const char* right) {
  std::string line = left;
  for (int i = 0; i < 40; ++i) line += "\u2550";
  return line + right;
}

class DriftcfgPtyTest : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/driftcfg_pty_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    root_ = name;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

// The loop makes both checks one statement, usable after an unbraced if. The colours are PC
// numbers, as TerminalModel stores them.
#define EXPECT_COLOUR(screen, row, column, fg, bg)                                               \
  do {                                                                                           \
    EXPECT_EQ(fg, (screen).At(row, column).foreground) << "row " << row << " column " << column; \
    EXPECT_EQ(bg, (screen).At(row, column).background) << "row " << row << " column " << column; \
  } while (0)

TEST_F(DriftcfgPtyTest, SysopAnswersAtThePromptsAndSeesTheScreens) {
  PtyRun run(root_);
  // A reference to the live model: it shows whatever has been read up to the last WaitFor.
  const TerminalModel& screen = run.Screen();

  ASSERT_TRUE(run.WaitFor("Enter data file name [ENTER=DEFAULT] ? "));
  EXPECT_EQ(Border("\u2554", "\u2557"), screen.Row(2));
  EXPECT_EQ("\u2551 DRIFTLETTER * VERSION 1.00 FOR SPITFIRE\u2551", screen.Row(3));
  EXPECT_EQ("\u2551     -= Configuration Utility =-        \u2551", screen.Row(6));
  EXPECT_EQ(Border("\u255A", "\u255D"), screen.Row(7));
  EXPECT_COLOUR(screen, 2, 1, 15, 1);
  EXPECT_COLOUR(screen, 6, 42, 15, 1);
  EXPECT_EQ("DEFAULT = DRIFT10.CFG", screen.Row(9));
  EXPECT_COLOUR(screen, 9, 1, 15, 0);
  EXPECT_EQ("Enter data file name [ENTER=DEFAULT] ?", screen.Row(11));
  run.Type("node1.cfg\r");

  ASSERT_TRUE(run.WaitFor("ENTER DATA FILE TYPE FOR THIS NODE ? "));
  EXPECT_EQ("ENTER DATA FILE TYPE FOR THIS NODE ?", screen.Row(9));
  EXPECT_EQ("EXAMPLE: SFDOORS.DAT", screen.Row(10));
  EXPECT_COLOUR(screen, 10, 1, 15, 0);
  // "EXAMPLE: " is nine characters long, so column 10 is where the sample text starts in its own
  // colour.
  EXPECT_COLOUR(screen, 10, 10, 13, 0);
  EXPECT_EQ("", screen.Row(11));
  EXPECT_EQ("", ReadFile(root_ / "node1.cfg"));  // created at once
  run.Type("SFDOORS.DAT\r");

  ASSERT_TRUE(run.WaitFor("ENTER YOUR BBS NAME ? "));
  EXPECT_EQ("EXAMPLE: Quillon SUPPORT BBS", screen.Row(10));
  EXPECT_EQ("SFDOORS.DAT\r\n", ReadFile(root_ / "node1.cfg"));  // written as answered
  // An unquoted comma is refused and the prompt comes again. The quoted answer passes, and its
  // quotes are not stored in the file.
  run.Type("Harbor, Light\r");
  ASSERT_TRUE(run.WaitFor("Redo from start"));
  ASSERT_TRUE(run.WaitFor("ENTER YOUR BBS NAME ? "));
  EXPECT_EQ("Redo from start", screen.Row(11));
  run.Type("\"Harbor, Light\"\r");

  ASSERT_TRUE(run.WaitFor("ENTER THE SYSOP'S FIRST NAME ? "));
  EXPECT_EQ("EXAMPLE: MILO", screen.Row(10));
  EXPECT_EQ("", screen.Row(11));
  run.Type("   Milo  \r");
  ASSERT_TRUE(run.WaitFor("ENTER THE SYSOP'S LAST NAME ? "));
  EXPECT_EQ("EXAMPLE: TREMAINE", screen.Row(10));
  run.Type("Tremaine\r");

  ASSERT_TRUE(run.WaitFor("(For more information see DRIFT.DOC) "));
  EXPECT_EQ("Would you like to create a configurations file(s) For Other Nodes?", screen.Row(9));
  EXPECT_EQ("[Y/N]", screen.Row(13));
  EXPECT_COLOUR(screen, 13, 1, 3, 0);
  EXPECT_EQ("         Saving Your Configuration File as node1.cfg", screen.Row(15));
  EXPECT_COLOUR(screen, 15, 10, 3, 0);
  EXPECT_COLOUR(screen, 9, 1, 15, 0);
  // An answer that is neither Y nor N repeats the question, now with [Y/N] in colour 5 instead of
  // 3.
  run.Type("maybe\r");
  ASSERT_TRUE(run.WaitFor("ANSWER MUST BE [ Y OR N ]"));
  ASSERT_TRUE(run.WaitFor("(For more information see DRIFT.DOC) "));
  EXPECT_EQ("         ANSWER MUST BE [ Y OR N ]", screen.Row(11));
  EXPECT_COLOUR(screen, 11, 10, 5, 0);
  EXPECT_COLOUR(screen, 13, 1, 5, 0);
  run.Type("n\r");

  int status = run.WaitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ(Border("\u2554", "\u2557"), screen.Row(2));
  EXPECT_EQ("\u2551Thank Your For Using Driftletter V 1.00!\u2551", screen.Row(3));
  EXPECT_EQ("\u2551     -= Configuration Utility =-        \u2551", screen.Row(6));
  EXPECT_COLOUR(screen, 3, 20, 15, 12);
  for (int row = 8; row <= 25; ++row) EXPECT_EQ("", screen.Row(row)) << row;
  // The reset sequence is four bytes long and must be the very last output.
  EXPECT_EQ("\x1b[0m", run.Output().substr(run.Output().size() - 4));  // colours handed back
  EXPECT_EQ("SFDOORS.DAT\r\nHarbor, Light\r\nMilo\r\nTremaine\r\n", ReadFile(root_ / "node1.cfg"));
}

// Ctrl-C or a hang-up in the middle: the lines answered stay, the colours are reset.
TEST_F(DriftcfgPtyTest, InterruptedRunKeepsTheLinesAnswered) {
  // Both passes share root_, so the second finds the first one's DRIFT10.CFG. Expecting two lines
  // again shows that the file is started over, not appended to.
  for (bool hangUp : {false, true}) {
    SCOPED_TRACE(hangUp ? "hang-up" : "Ctrl-C");
    PtyRun run(root_);
    ASSERT_TRUE(run.WaitFor("Enter data file name [ENTER=DEFAULT] ? "));
    run.Type("\r");
    ASSERT_TRUE(run.WaitFor("ENTER DATA FILE TYPE FOR THIS NODE ? "));
    run.Type("DOOR.SYS\r");
    ASSERT_TRUE(run.WaitFor("ENTER YOUR BBS NAME ? "));
    run.Type("Harbor Light\r");
    ASSERT_TRUE(run.WaitFor("ENTER THE SYSOP'S FIRST NAME ? "));
    if (hangUp) {
      run.HangUp();
    } else {
      // Byte 3 is Ctrl-C. The unfinished "Mi" must not reach the file. The colour reset can be
      // checked in this branch, as after a hang-up there is no master left to read.
      run.Type("Mi\x03");
      ASSERT_TRUE(run.WaitFor("\x1b[0m"));
    }
    int status = run.WaitForEnd();
    // driftcfg has to die of the signal itself; an ordinary exit with an error code would fail
    // here.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(hangUp ? SIGHUP : SIGINT, WTERMSIG(status));
    EXPECT_EQ("DOOR.SYS\r\nHarbor Light\r\n", ReadFile(root_ / "DRIFT10.CFG"));
  }
}

}  // namespace

}  // namespace lintel
