// SPDX-License-Identifier: MIT
// The three programs answer -h and --help alike: the usage on standard output, exit 0,
// and nothing created, not even the watch folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

struct Answer {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs PROGRAM ARGUMENT in `folder`, stdin empty, the watch folder and HOME inside it.
Answer RunAsked(const std::string& program, const std::string& argument, const fs::path& folder,
                const fs::path& errors) {
  std::string command = "cd " + ShellQuoted(folder.string()) +
                        " && LINTEL_WATCH_DIR=" + ShellQuoted((folder / "watch").string()) +
                        " HOME=" + ShellQuoted(folder.string()) +
                        " XDG_RUNTIME_DIR=" + ShellQuoted(folder.string()) + " " + ShellQuoted(program) +
                        " " + ShellQuoted(argument) + " </dev/null 2>" + ShellQuoted(errors.string());
  Answer answer;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return answer;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) answer.out.append(buffer, got);
  int status = pclose(pipe);
  if (WIFEXITED(status)) answer.status = WEXITSTATUS(status);
  std::ifstream in(errors);
  std::ostringstream content;
  content << in.rdbuf();
  answer.err = content.str();
  return answer;
}

TEST(Usage, EveryProgramAnswersHelpAlikeAndTouchesNothing) {
  struct Case {
    const char* name;
    const char* path;
    std::vector<std::string> arguments;
  } cases[] = {
      {"driftdoor", DRIFTDOOR_PATH, {"-h", "--help", "-?"}},
      {"driftcfg", DRIFTCFG_PATH, {"-h", "--help"}},
      {"driftwatch", DRIFTWATCH_PATH, {"-h", "--help"}},
  };
  NodeFolder scratch;
  for (const Case& c : cases) {
    std::string first;
    for (const std::string& argument : c.arguments) {
      SCOPED_TRACE(std::string(c.name) + " " + argument);
      NodeFolder folder;
      fs::remove(folder.Path() / "DRIFT.DAT");
      Answer answer = RunAsked(c.path, argument, folder.Path(), scratch.Path() / "errors");
      EXPECT_EQ(0, answer.status);
      EXPECT_EQ("", answer.err);
      EXPECT_EQ(std::vector<std::string>{}, folder.Names());
      // The same shape for all three: the synopsis, the help line, a few lines, the manual.
      std::string name = c.name;
      EXPECT_EQ(0u, answer.out.find("usage: " + name)) << answer.out;
      EXPECT_NE(std::string::npos, answer.out.find("\n       " + name + " -h | --help | --version\n"))
          << answer.out;
      EXPECT_EQ(answer.out.size() - name.size() - 10, answer.out.rfind("See man " + name + ".\n"))
          << answer.out;
      if (first.empty()) first = answer.out;
      EXPECT_EQ(first, answer.out);
    }
  }
}

}  // namespace

}  // namespace lintel
