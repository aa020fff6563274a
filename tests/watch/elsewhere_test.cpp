// SPDX-License-Identifier: MIT
// Where doors run that our watch folder does not hold: the kernel's socket table read
// for listening watch sockets, and what the user is told about them.
#include "watch/elsewhere.h"

#include <gtest/gtest.h>

#include <string>

namespace lintel {

namespace {

// As /proc/net/unix has it: every kind of line the table holds beside a door's socket.
constexpr char kTable[] =
    "Num       RefCount Protocol Flags    Type St Inode Path\n"
    "0000000000000000: 00000002 00000000 00010000 0001 01 23457 /tmp/driftdoor-1001/node3-2.sock\n"
    "0000000000000000: 00000002 00000000 00010000 0001 01 23456 /tmp/driftdoor-1001/node3.sock\n"
    "0000000000000000: 00000003 00000000 00000000 0001 03 23458 /tmp/driftdoor-1001/node3.sock\n"
    "0000000000000000: 00000002 00000000 00010000 0001 01 23459 /run/user/1000/driftdoor/node7.sock\n"
    "0000000000000000: 00000002 00000000 00010000 0001 01 23460 @/tmp/.X11-unix/X0\n"
    "0000000000000000: 00000002 00000000 00010000 0001 01 23461 /run/systemd/notify\n"
    "0000000000000000: 00000002 00000000 00010000 0001 01 23462 /var/bbs/watch/node12.sock\n"
    "0000000000000000: 00000002 00000000 00000000 0002 07 23463\n"
    "0000000000000000: 00000002 00000000 00010000 0001 01 23464 /tmp/driftdoor-1001/nodes.sock\n"
    "0000000000000000: 00000002 00000000 00010000 0001 01 23465 /tmp/driftdoor-1001/node10.sock\n"
    "garbage\n";

TEST(Elsewhere, ListeningWatchSocketsOutsideOurFolderByFolder) {
  // Our folder is passed with a trailing slash that the table's paths lack; node 7 must be left
  // out all the same.
  std::vector<DoorFolder> folders = DoorFoldersIn(kTable, "/run/user/1000/driftdoor/");
  ASSERT_EQ(2u, folders.size());
  EXPECT_EQ("/tmp/driftdoor-1001", folders[0].directory);
  // The table lists 3-2 before 3, and 10 last. Sorting goes by number, so 10 follows 3-2 instead
  // of coming first as text would. The name nodes.sock yields no label.
  EXPECT_EQ((std::vector<std::string>{"3", "3-2", "10"}), folders[0].labels);  // the connected one is no door
  EXPECT_EQ("/var/bbs/watch", folders[1].directory);
  EXPECT_EQ((std::vector<std::string>{"12"}), folders[1].labels);
  // When ours is a folder the table does not name, the one with node 7 is reported too, which
  // makes three.
  EXPECT_EQ(3u, DoorFoldersIn(kTable, "/elsewhere").size());
  EXPECT_TRUE(DoorFoldersIn("", "/x").empty());
}

TEST(Elsewhere, TheUserIsToldWhoseDoorsRunWhereAndHowToWatchThem) {
  // The reader's uid is 1000 throughout, so the owner's uid picks the wording: 1001 and 1002 are
  // somebody else, 1000 is ourselves and -1 is unknown. The sudo command needs a login name, so
  // the folder of uid 1002, which has none, gets the sentence without it. The first two cases also
  // cover one node against several.
  struct Case {
    DoorFolder folder;
    std::string told;
  } cases[] = {
      {{"/tmp/driftdoor-1001", {"3"}, 1001, "bbs"},
       "driftwatch: node 3 runs in /tmp/driftdoor-1001, which belongs to uid 1001 (bbs): run driftwatch as "
       "that user (sudo -u bbs env LINTEL_WATCH_DIR=/tmp/driftdoor-1001 driftwatch)\n"},
      {{"/srv/watch", {"3", "4"}, 1002, ""},
       "driftwatch: nodes 3, 4 run in /srv/watch, which belongs to uid 1002: run driftwatch as that user\n"},
      {{"/srv/mine", {"1-2"}, 1000, "me"},
       "driftwatch: node 1-2 runs in /srv/mine, ours: LINTEL_WATCH_DIR=/srv/mine driftwatch\n"},
      {{"/hidden/watch", {"5"}, -1, ""},
       "driftwatch: node 5 runs in /hidden/watch, a folder we cannot look into: run driftwatch as the user "
       "the doors run as\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.directory);
    EXPECT_EQ(c.told, ElsewhereText({c.folder}, 1000));
  }
  // No folders give no text at all, not even a heading.
  EXPECT_EQ("", ElsewhereText({}, 1000));
}

}  // namespace

}  // namespace lintel
