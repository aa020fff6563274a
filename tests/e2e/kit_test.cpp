// SPDX-License-Identifier: MIT
// The kit as a door author meets it: the oneliners door run by a caller on a pty under
// two drop-file families, watched by driftwatch; and the installed kit alone building that
// door outside the tree, through find_package(Lintel) and through pkg-config.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "e2e/e2e_support.h"
#include "support/drop_file_lines.h"

namespace lintel {

namespace {

using namespace e2e;

const fs::path kBuild = DRIFT_BUILD_DIR;

struct Ran {
  int status = -1;
  std::string output;  // standard output and standard error together
};

Ran Shell(const std::string& command) {
  Ran ran;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.output.append(buffer, got);
  int status = pclose(pipe);
  if (WIFEXITED(status)) ran.status = WEXITSTATUS(status);
  return ran;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string Wall(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text;
  for (const auto& [author, message] : entries) text += author + "\r\n" + message + "\r\n";
  return text;
}

// A caller's visit: the ANSI answer, then at the question yes and the message (or no).
testing::AssertionResult Visit(Stream& caller, const std::string& message) {
  if (!caller.WaitFor(" \x1b[6n"))
    return testing::AssertionFailure() << "no ANSI request: " << caller.Received();
  caller.Send("\x1b[1;1R");
  if (!caller.WaitFor("Add a one-liner to the wall? [y/N] "))
    return testing::AssertionFailure() << "no question: " << caller.Received();
  if (message.empty()) {
    caller.Send("n");
    return testing::AssertionSuccess();
  }
  caller.Send("y");
  if (!caller.WaitFor("> ")) return testing::AssertionFailure() << "no prompt: " << caller.Received();
  caller.Send(message + "\r");
  return testing::AssertionSuccess();
}

class OnelinersTest : public testing::Test {
 protected:
  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"LINTEL_WATCH_DIR", (node_.Path() / "watch").string()}};
  }
  std::string List() const {
    int fds[2];
    if (pipe(fds) != 0) return "";
    SpawnOptions options;
    options.argv = {DRIFTWATCH_PATH};
    options.directory = node_.Path();
    options.environment = Environment();
    options.outputFd = fds[1];
    Process watch(options);
    close(fds[1]);
    Stream out(fds[0]);
    out.WaitForEnd();
    watch.WaitForExit();
    return out.Received();
  }
  NodeFolder node_;
};

// DOOR.SYS named on the long command line, then SFDOORS.DAT through a node file: each
// read and written back, the wall kept to ten, control characters kept off it.
TEST_F(OnelinersTest, CallersOfTwoFamiliesWriteOnTheWall) {
  node_.Write("DOOR.SYS", CrLf(JoeCallerDoorSys(1, 3)));
  {
    PtyCall call(node_, {"--dropfile", "DOOR.SYS", "/FD"}, Environment(), false, std::nullopt,
                 ONELINERS_PATH);
    ASSERT_TRUE(call.Caller().WaitFor(" \x1b[6n"));
    call.Caller().Send("\x1b[1;1R");
    ASSERT_TRUE(call.Caller().WaitFor("Nobody has written here yet."));
    ASSERT_TRUE(call.Caller().WaitFor("Add a one-liner to the wall? [y/N] "));
    EXPECT_TRUE(SameListing(List(), "3\tJoe Caller\t60\twall\n")) << List();
    call.Caller().Send("y");
    ASSERT_TRUE(call.Caller().WaitFor("> "));
    call.Caller().Send("First on the \x1b[2Jwall\r");
    ASSERT_TRUE(call.Caller().WaitFor("Thank you for using ")) << call.Caller().Received();
    EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  }
  EXPECT_EQ(Wall({{"Joe Caller", "First on the wall"}}),
            node_.Read("ONELINER.DAT"));                            // the escape sequence is no key
  EXPECT_NE(CrLf(JoeCallerDoorSys(1, 3)), node_.Read("DOOR.SYS"));  // written back

  std::vector<std::pair<std::string, std::string>> wall;
  for (int i = 1; i <= 10; ++i)
    wall.push_back({"Caller " + std::to_string(i), "message " + std::to_string(i)});
  wall[4].second = "bell\x07 and clear\x1b[2J";
  node_.Write("ONELINER.DAT", Wall(wall));
  node_.WriteNodeConfig("SFDOORS.DAT");
  node_.Write("SFDOORS.DAT", CrLf(SfdoorsLines(true)));
  {
    PtyCall call(node_, {"DRIFT10.CFG", "/FD"}, Environment(), false, std::nullopt, ONELINERS_PATH);
    ASSERT_TRUE(Visit(call.Caller(), "Second family"));
    EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
    const std::string& seen = call.Caller().Received();
    EXPECT_NE(std::string::npos, seen.find("bell and clear[2J")) << seen;
    EXPECT_EQ(std::string::npos, seen.find('\x07'));
  }
  wall.erase(wall.begin());
  wall[3].second = "bell and clear[2J";
  wall.push_back({"Ada Lovelace", "Second family"});
  EXPECT_EQ(Wall(wall), node_.Read("ONELINER.DAT"));
  EXPECT_EQ(CrLf(SfdoorsLines(true)), node_.Read("SFDOORS.DAT"));  // written back: the same minutes left
}

// From the installed tree alone: the kit installed into a scratch prefix, the example
// door copied out of it and built there with CMake and with pkg-config, then run.
TEST(InstalledKit, BuildsADoorOutsideTheTreeBothWays) {
  for (const char* program : {"cmake", "pkg-config", "ninja"})
    if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
  NodeFolder scratch;
  fs::path prefix = scratch.Path() / "kit", source = scratch.Path() / "door";
  Ran install = Shell("cmake --install " + ShellQuoted(kBuild.string()) + " --component lintel --prefix " +
                      ShellQuoted(prefix.string()));
  ASSERT_EQ(0, install.status) << install.output;
  fs::copy(prefix / "share/doc/liblintel-dev/examples/oneliners", source, fs::copy_options::recursive);
  EXPECT_TRUE(fs::exists(prefix / "share/doc/liblintel-dev/lintel.md"));

  const std::string flags = DRIFT_SANITIZE_FLAGS;
  auto started = std::chrono::steady_clock::now();
  Ran configure =
      Shell("cmake -S " + ShellQuoted(source.string()) + " -B " + ShellQuoted((source / "build").string()) +
            " -G Ninja -DCMAKE_PREFIX_PATH=" + ShellQuoted(prefix.string()) +
            " -DCMAKE_CXX_FLAGS=" + ShellQuoted(flags));
  ASSERT_EQ(0, configure.status) << configure.output;
  Ran build = Shell("cmake --build " + ShellQuoted((source / "build").string()));
  ASSERT_EQ(0, build.status) << build.output;
  auto builtMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
          .count();
  RecordProperty("find_package_build_ms", std::to_string(builtMs));

  Ran selfTest =
      Shell("ctest --test-dir " + ShellQuoted((source / "build").string()) + " --output-on-failure");
  EXPECT_EQ(0, selfTest.status) << selfTest.output;  // the door's own test, on the shipped fakes

  std::string pkgConfig = "cd " + ShellQuoted(source.string()) +
                          " && export PKG_CONFIG_PATH=" + ShellQuoted((prefix / "lib/pkgconfig").string()) +
                          " && c++ -std=c++20 " + flags + " ";
  Ran door = Shell(pkgConfig + "main.cpp wall.cpp $(pkg-config --cflags --libs lintel) -o oneliners-pc");
  ASSERT_EQ(0, door.status) << door.output;
  Ran test =
      Shell(pkgConfig + "wall_test.cpp wall.cpp $(pkg-config --cflags --libs lintel-testing) -o test-pc" +
            " && ./test-pc");
  EXPECT_EQ(0, test.status) << test.output;

  // The guide's door in forty lines, as printed there, builds too (warnings as errors).
  std::string guide = ReadText(prefix / "share/doc/liblintel-dev/lintel.md");
  size_t begin = guide.find("```cpp\n"), end = guide.find("```\n", begin + 7);
  ASSERT_NE(std::string::npos, end);
  {
    std::ofstream out(source / "hello.cpp");
    out << guide.substr(begin + 7, end - begin - 7);
  }
  Ran hello =
      Shell(pkgConfig + "-Wall -Wextra -Werror hello.cpp $(pkg-config --cflags --libs lintel) -o hello" +
            " && ./hello --version");
  EXPECT_EQ(0, hello.status) << hello.output;
  EXPECT_EQ("hello 1.0\n", hello.output);

  for (const fs::path& door : {source / "build/oneliners", source / "oneliners-pc"}) {
    SCOPED_TRACE(door.string());
    Ran version = Shell(ShellQuoted(door.string()) + " --version");
    EXPECT_EQ("oneliners 1.0\n", version.output);
    NodeFolder node;
    node.Write("DOOR.SYS", CrLf(JoeCallerDoorSys(1, 4)));
    PtyCall call(node, {"--dropfile", "DOOR.SYS", "/FD"}, {}, false, std::nullopt, door.string());
    ASSERT_TRUE(Visit(call.Caller(), "built outside"));
    EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
    EXPECT_EQ(Wall({{"Joe Caller", "built outside"}}), node.Read("ONELINER.DAT"));
  }
}

}  // namespace

}  // namespace lintel
