// SPDX-License-Identifier: MIT
// driftdoor --check in a node folder: the plan of a Synchronet node (its drop file exactly
// as Synchronet wrote it), or why the door would stop; nothing in the folder changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

std::string Fixture(const std::string& name) {
  std::ifstream in(fs::path(DRIFT_SOURCE_DIR) / "tests/fixtures/synchronet" / name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What driftdoor --check printed and how it ended.
std::pair<std::string, std::string> RunCheck(const NodeFolder& node,
                                             const std::vector<std::string>& arguments) {
  int output[2];
  EXPECT_EQ(0, pipe2(output, O_CLOEXEC));
  SpawnOptions options;
  std::vector<std::string> argv = {"--check"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  options.argv = DoorArgv(argv);
  options.directory = node.Path();
  options.outputFd = output[1];
  options.environment = {{"LINTEL_WATCH_DIR", (node.Path() / "watch").string()}};
  Process door(options);
  close(output[1]);
  Stream out(output[0]);
  std::string status = Describe(door.WaitForExit());
  EXPECT_TRUE(out.WaitForEnd());
  return {status, out.Received()};
}

TEST(DoorCheckTest, ShowsTheNodesPlanOrWhyItWouldStopAndChangesNothing) {
  NodeFolder node;
  node.WriteNodeConfig("DOOR.SYS");
  node.Write("DOOR.SYS", Fixture("DOOR.SYS-52/DOOR.SYS"));
  std::vector<std::string> names = node.Names();
  auto [status, report] = RunCheck(node, {"DRIFT10.CFG", "/FD"});
  EXPECT_EQ("exit 0", status) << report;
  for (const std::string& line : std::vector<std::string>{
           "family: DOOR.SYS\n", "caller: Alice Caller\n", "security level: 50\n", "node: 1\n",
           "drop file: \"DOOR.SYS\" (" + (node.Path() / "DOOR.SYS").string() + ")\n",
           "watch socket: " + (node.Path() / "watch/node1.sock").string() + "\n"})
    EXPECT_NE(std::string::npos, report.find(line)) << line << " in\n" << report;
  EXPECT_EQ(Fixture("DOOR.SYS-52/DOOR.SYS"), node.Read("DOOR.SYS"));
  EXPECT_EQ(std::string(kOldThought), node.Read("DRIFT.DAT"));
  EXPECT_EQ(names, node.Names());  // no watch folder, no LINTEL.ERR, no temporary file

  fs::remove(node.Path() / "DOOR.SYS");
  std::tie(status, report) = RunCheck(node, {"DRIFT10.CFG", "/FD"});
  EXPECT_EQ("exit 1", status);
  EXPECT_NE(std::string::npos, report.find("stops: Error reading System File!! The drop file \"DOOR.SYS\""))
      << report;
  EXPECT_NE(std::string::npos, report.find("No such file or directory")) << report;
  EXPECT_EQ(std::vector<std::string>({"DRIFT.DAT", "DRIFT10.CFG"}), node.Names());
}

}  // namespace

}  // namespace lintel
