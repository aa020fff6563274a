// SPDX-License-Identifier: MIT
// The renderer, raw mode and keyboard on a real terminal: the demo program in a private
// tmux server, its screen read back with capture-pane, keys sent with send-keys.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace lintel {

namespace {

// Runs tmux with these arguments on our own server; returns what it printed.
std::string Tmux(const std::string& server, std::vector<std::string> args) {
  // Standard output comes back through a pipe. A failed pipe, a tmux that cannot be run and a
  // command that prints nothing all look the same to the caller: an empty string.
  int fds[2];
  if (pipe(fds) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("TMUX");
    // -L names a server of our own and -f /dev/null keeps the user's tmux.conf out. This insert
    // must come before argv is filled, because argv points into the strings of args.
    args.insert(args.begin(), {"tmux", "-L", server, "-f", "/dev/null"});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp("tmux", argv.data());
    _exit(127);
  }
  // As long as the parent held this write end, read would not report the end of the output.
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

class TmuxServer {
 public:
  // The process id keeps test programs that run at the same time on separate servers.
  TmuxServer() : name_("drift-render" + std::to_string(getpid())) {}
  ~TmuxServer() { Tmux(name_, {"kill-server"}); }
  std::string Run(std::vector<std::string> args) { return Tmux(name_, std::move(args)); }
  std::string Screen() { return Run({"capture-pane", "-p", "-t", "demo"}); }
  // Polls until done(screen) holds, for 20 seconds at most; returns the last screen.
  std::string WaitFor(const std::function<bool(const std::string&)>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string screen;
    // The screen is captured and judged before the clock is read, so there is at least one
    // capture. A timeout is not reported: callers look for their text again in the screen they
    // get.
    while (!done(screen = Screen()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return screen;
  }
  std::string WaitForText(const std::string& text) {
    return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; });
  }

 private:
  std::string name_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether an SGR sequence before the first text on line sets parameter.
bool SgrBefore(const std::string& line, const std::string& parameter, const std::string& text) {
  // For ESC[5;93m at position 0, final is 6 and the substring of length 6 - 0 - 2 = 4 is "5;93".
  // Parameters are compared whole, so 5 does not match 93.
  size_t end = line.find(text);
  for (size_t at = line.find("\x1b["); at < end; at = line.find("\x1b[", at + 1)) {
    size_t final = line.find('m', at);
    std::istringstream parameters(line.substr(at + 2, final - at - 2));
    for (std::string p; std::getline(parameters, p, ';');) {
      if (p == parameter) return true;
    }
  }
  return false;
}

}  // namespace

TEST(RenderTmux, DrawsTheScreenReadsKeysAndHandsTheTerminalBack) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TmuxServer tmux;
  // The lone ";" is tmux's own command separator. A status line would take one of the 25 rows, so
  // it is switched off, and the loop below waits until the pane has its full size.
  tmux.Run({"new-session", "-d", "-x", "80", "-y", "25", "-s", "demo", "/bin/sh", ";", "set-option", "-g",
            "status", "off"});
  std::string size;
  for (int i = 0; i < 400 && size != "80x25\n"; ++i) {
    size = tmux.Run({"display-message", "-p", "-t", "demo", "#{pane_width}x#{pane_height}"});
    if (size != "80x25\n") std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ("80x25\n", size);
  // -l types the characters as they stand, so Enter needs a call of its own to be read as a key
  // name. The shell joins EN''D to END; the typed line itself does not hold the marker.
  tmux.Run({"send-keys", "-t", "demo", "-l", "'" RENDER_DEMO_PATH "'; stty -a; echo EN''D"});
  tmux.Run({"send-keys", "-t", "demo", "Enter"});

  std::string screen = tmux.WaitForText("\u255D");
  for (const char* glyph : {"\u2554", "\u2550", "\u2557", "\u2551", "\u255A", "\u255D"}) {
    EXPECT_NE(std::string::npos, screen.find(glyph)) << glyph << "\n" << screen;
  }
  std::vector<std::string> lines = Lines(screen);
  ASSERT_EQ(25u, lines.size()) << screen;
  EXPECT_EQ(0u, lines[0].find("Render demo")) << "the screen scrolled:\n" << screen;
  EXPECT_NE(std::string::npos,
            lines[23].find("\u2191 = Time+  \u2193 = Time-  \u2192 = Level+  \u2190 = Level-"));
  EXPECT_EQ('#', lines[24].back()) << lines[24];
  EXPECT_EQ("1\n", tmux.Run({"display-message", "-p", "-t", "demo", "#{alternate_on}"}));
  // The box in bright yellow on blue, "door" blinking: colours as the terminal holds them.
  std::vector<std::string> coloured = Lines(tmux.Run({"capture-pane", "-p", "-e", "-t", "demo"}));
  ASSERT_EQ(25u, coloured.size());
  EXPECT_TRUE(SgrBefore(coloured[4], "93", "\u2554")) << coloured[4];
  EXPECT_TRUE(SgrBefore(coloured[4], "44", "\u2554")) << coloured[4];
  EXPECT_TRUE(SgrBefore(coloured[6], "5", "door")) << coloured[6];
  // With the check above, this puts the start of the blinking between the two words.
  EXPECT_FALSE(SgrBefore(coloured[6], "5", "Drift")) << coloured[6];

  // Keys without a character show their code in the high byte, as 4800 for Up; Escape, BSpace and
  // C-c show a character in the low byte. 0003 appears only if the terminal no longer turns Ctrl-C
  // into SIGINT.
  const std::pair<const char*, const char*> kKeys[] = {
      {"Up", "Key 4800"}, {"F10", "Key 4400"},    {"Home", "Key 4700"},   {"M-x", "Key 2D00"},
      {"F3", "Key 3D00"}, {"Escape", "Key 001B"}, {"BSpace", "Key 0008"}, {"C-c", "Key 0003"},
  };
  for (const auto& [key, shown] : kKeys) {
    SCOPED_TRACE(key);
    // The next key waits for this one's answer, so no bytes follow Escape closely enough to make
    // it the start of a longer sequence.
    tmux.Run({"send-keys", "-t", "demo", key});
    screen = tmux.WaitForText(shown);
    EXPECT_NE(std::string::npos, screen.find(shown)) << screen;
  }

  tmux.Run({"send-keys", "-t", "demo", "q"});
  screen = tmux.WaitFor([](const std::string& s) { return s.find("\nEND\n") != std::string::npos; });
  ASSERT_NE(std::string::npos, screen.find("\nEND\n")) << screen;
  EXPECT_EQ("0\n", tmux.Run({"display-message", "-p", "-t", "demo", "#{alternate_on}"}));
  EXPECT_EQ(std::string::npos, screen.find("\u2554")) << "the alternate screen was not left:\n" << screen;
  // stty puts a minus before a mode that is off, so whole words are compared: -icanon does not
  // count as icanon.
  std::istringstream sttyOutput(screen);
  std::set<std::string> modes;
  for (std::string word; sttyOutput >> word;) modes.insert(word);
  for (const char* mode : {"icanon", "echo", "isig", "iexten", "icrnl", "ixon"}) {
    EXPECT_EQ(1u, modes.count(mode)) << mode << "\n" << screen;
  }
}

}  // namespace lintel
