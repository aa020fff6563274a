// SPDX-License-Identifier: MIT
// driftdoor started with the long form of the command line, as a sysop without a node file
// starts it: a drop file named on the line, a named local trial, a connection the door
// dials itself, and fifty nodes sharing one activity log.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <map>
#include <regex>

#include "e2e/e2e_support.h"
#include "support/drop_file_lines.h"

namespace lintel {

namespace {

using namespace e2e;

TEST(DoorLongFormTest, DropFileNamedOnTheLineNeedsNoNodeFile) {
  NodeFolder node;
  fs::create_directories(node.Path() / "node3");
  // The drop file sits one folder below the node's root, so the test can tell files looked up by
  // the path on the line from those kept in the working folder.
  node.Write("node3/DOOR.SYS", CrLf(JoeCallerDoorSys(1, 7)));
  PtyCall call(node, {"--dropfile", (node.Path() / "node3/DOOR.SYS").string(), "--node", "3", "/FD"});
  ASSERT_TRUE(LeaveThought(call.Caller(), "no node file", "and yet a session"));
  EXPECT_EQ("exit 0", Describe(call.Door().WaitForExit()));
  // The thought is stored as three CR LF lines: the caller's name, then the two answers. It lands
  // in the root, not beside the drop file in node3.
  EXPECT_EQ("Joe Caller\r\nno node file\r\nand yet a session\r\n", node.Read("DRIFT.DAT"));
  std::vector<std::string> written = node.Lines("node3/DOOR.SYS");
  // An assertion rather than an expectation, because a shorter file would make the index 9 below
  // read past the end.
  ASSERT_EQ(52u, written.size());
  EXPECT_EQ("Joe Caller", written[9]);  // written back, the caller's name kept
  // Names lists the top level alone (node3/DOOR.SYS is not among the names), so a stray temporary
  // file or error log in the root would fail here.
  EXPECT_EQ((std::vector<std::string>{"DRIFT.DAT", "node3"}), node.Names());
}

TEST(DoorLongFormTest, NamedLocalTrialStoresTheThoughtByThatName) {
  if (!HaveProgram("tmux")) GTEST_SKIP() << "tmux is not installed";
  TmuxServer tmux("drift-long");
  NodeFolder node;
  ASSERT_TRUE(tmux.NewSession("door", node.Path(), "/bin/sh"));
  // The shell joins EN''D into END, so the echoed command line never contains the marker and only
  // the command's output can match. The rc echo must directly follow the door, since $? holds the
  // status of the last command.
  tmux.Type("door",
            ShellQuoted(DRIFTDOOR_PATH) + " --local --name 'Ada Quill' --minutes 30; echo rc=$?; echo EN''D",
            true);
  ASSERT_TRUE(tmux.WaitForText("door", "Just A Thought From Old Author!"));
  tmux.Type("door", "y");
  ASSERT_TRUE(tmux.WaitForText("door", "Enter Line 1 Of Your Thought"));
  tmux.Type("door", "tried before opening", true);
  ASSERT_TRUE(tmux.WaitForText("door", "Enter Line 2 Of Your Thought"));
  tmux.Type("door", "the door", true);
  // END is printed after rc=, so once it shows, the exit status is already on the screen.
  ASSERT_TRUE(tmux.WaitForText("door", "\nEND"));
  EXPECT_NE(std::string::npos, tmux.Screen("door").find("rc=0")) << tmux.Screen("door");
  EXPECT_EQ("Ada Quill\r\ntried before opening\r\nthe door\r\n", node.Read("DRIFT.DAT"));
}

// --connect: the door dials the BBS's port and the caller's session runs over it.
TEST(DoorLongFormTest, ConnectDialsTheListeningBbs) {
  NodeFolder node;
  node.Write("DOOR.SYS", CrLf(JoeCallerDoorSys()));
  int port = 0;
  // The listener must be open before the door starts, and port is filled in here for the --connect
  // argument below.
  int listener = ListenTcp(port);
  ASSERT_GE(listener, 0);
  SpawnOptions options;
  options.argv = DoorArgv({"--dropfile", "DOOR.SYS", "--connect", "127.0.0.1:" + std::to_string(port)});
  options.directory = node.Path();
  Process door(options);
  Stream caller(AcceptTcp(listener));
  close(listener);
  ASSERT_GE(caller.Fd(), 0);
  ASSERT_TRUE(LeaveThought(caller, "over a socket", "the door dialled"));
  EXPECT_EQ("exit 0", Describe(door.WaitForExit()));
  EXPECT_EQ("Joe Caller\r\nover a socket\r\nthe door dialled\r\n", node.Read("DRIFT.DAT"));
}

// --handle: the caller on a descriptor the BBS hands over, whatever the standard streams are.
TEST(DoorLongFormTest, HandleNamesTheCallersLine) {
  NodeFolder node;
  node.Write("DOOR.SYS", CrLf(JoeCallerDoorSys()));
  int pair[2];
  // Close-on-exec keeps pair[0] out of the door, which would otherwise hold its own peer open and
  // miss a hang-up.
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
  SpawnOptions options;
  options.argv = DoorArgv({"--dropfile", "DOOR.SYS", "--handle", "5"});
  options.directory = node.Path();
  options.inherited = {{pair[1], 5}};
  Process door(options);
  close(pair[1]);
  Stream caller(pair[0]);
  ASSERT_TRUE(LeaveThought(caller, "on a handed", "descriptor"));
  EXPECT_EQ("exit 0", Describe(door.WaitForExit()));
  EXPECT_EQ("Joe Caller\r\non a handed\r\ndescriptor\r\n", node.Read("DRIFT.DAT"));
}

TEST(DoorLongFormTest, ConnectToNobodyAndBadOptionsAreClearErrors) {
  // The cases name DOOR.SYS but none is written, so each expected message must be reported ahead
  // of the absent drop file.
  NodeFolder node;
  struct Case {
    std::vector<std::string> arguments;
    const char* exit;
    // Compared as a prefix: the first case stops after the colon because the port differs from run
    // to run.
    const char* said;
  } cases[] = {
      {{"--dropfile", "DOOR.SYS", "--connect", "127.0.0.1:" + std::to_string(FreeTcpPort())},
       "exit 1",
       "driftdoor: --connect 127.0.0.1:"},
      {{"--dropfile", "DOOR.SYS", "--nodes", "3"},
       "exit 2",
       "driftdoor: unknown option --nodes\nusage: driftdoor"},
      {{"--dropfile", "DOOR.SYS", "--handle", "9"}, "exit 2", "driftdoor: --handle 9 is not an open socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    SpawnOptions options;
    options.argv = DoorArgv(c.arguments);
    options.directory = node.Path();
    options.errorFd = fds[1];
    Process door(options);
    // With this copy left open the pipe would never reach its end, and WaitForEnd below could not
    // see the door finish.
    close(fds[1]);
    Stream errors(fds[0]);
    errors.WaitForEnd();
    EXPECT_EQ(c.exit, Describe(door.WaitForExit()));
    EXPECT_TRUE(errors.Received().starts_with(c.said)) << errors.Received();
    EXPECT_EQ((std::vector<std::string>{"DRIFT.DAT"}), node.Names());
  }
}

// Fifty doors at once, each with its node and one log: every line whole, one entered and
// one left line per node.
TEST(DoorLongFormTest, FiftyNodesShareOneActivityLog) {
  constexpr int kNodes = 50;
  NodeFolder node;
  std::vector<std::unique_ptr<Process>> doors;
  for (int n = 1; n <= kNodes; ++n) {
    std::string folder = "node" + std::to_string(n);
    fs::create_directories(node.Path() / folder);
    node.Write(folder + "/DOOR.SYS", CrLf(JoeCallerDoorSys(1, n)));
    SpawnOptions options;
    options.argv = DoorArgv({"--dropfile", folder + "/DOOR.SYS", "--node", std::to_string(n), "/FD"});
    options.directory = node.Path();
    options.environment = {{"LINTEL_LOG", (node.Path() / "activity.log").string()}};
    // No door is waited for until all fifty are started, so their log writes can overlap.
    doors.push_back(std::make_unique<Process>(options));
  }
  for (auto& door : doors) EXPECT_EQ("exit 0", Describe(door->WaitForExit()));
  // regex_match must cover the whole line, so two writes run together or a torn line fails. Group
  // 1 is the node number, group 2 the event.
  const std::regex kLine(
      "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d node (\\d+) HARBORBELL: "
      "(entered: Joe Caller, level 110, 60 minutes left|carrier lost|left after \\d+ minutes)");
  std::map<int, std::vector<std::string>> events;
  for (const std::string& line : node.Lines("activity.log")) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, kLine)) << line;
    // Five characters tell the events apart: "enter", "carri" and "left ", the last with its
    // space.
    events[std::stoi(match[1])].push_back(match[2].str().substr(0, 5));
  }
  // The loop below visits only nodes that logged something, so a node with no lines at all is
  // caught here.
  ASSERT_EQ(static_cast<size_t>(kNodes), events.size());
  for (const auto& [number, kinds] : events) {
    SCOPED_TRACE(number);
    // A "carrier lost" line may stand between the two, so only the first and last events are
    // fixed.
    ASSERT_LE(2u, kinds.size());
    EXPECT_EQ("enter", kinds.front());
    EXPECT_EQ("left ", kinds.back());
  }
}

}  // namespace

}  // namespace lintel
