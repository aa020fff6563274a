// SPDX-License-Identifier: MIT
#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "config/node_file.h"
#include "platform/failure.h"
#include "platform/posix_files.h"

namespace lintel {

namespace {
namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/drift_dospath_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string At(const std::string& relative) const { return root_ + "/" + relative; }
  void Put(const std::string& relative, const std::string& content) {
    fs::create_directories(fs::path(At(relative)).parent_path());
    std::ofstream(At(relative), std::ios::binary) << content;
  }
  std::optional<std::string> Variable(std::string_view name) const {
    auto found = environment_.find(std::string(name));
    if (found == environment_.end()) return std::nullopt;
    return found->second;
  }

  std::string root_;
  std::map<std::string, std::string> environment_;
};
}  // namespace

// Every name driftcfg writes a node file under is the file the door then reads under the
// same name, and the one a sysop means: the kernel's answer wherever a link or ".." is on
// the way, the exact spelling before a case twin, a directory wherever one must be.
TEST_F(DosPathTest, DriftcfgAndTheDoorReachTheSameFile) {
  fs::create_directories(At("nodes"));
  Put("Nodes", "a file spelled like the folder\r\n");
  Put("Doors/Node1/drift.cfg", "old\r\n");
  Put("both/NODE.CFG", "upper\r\n");
  Put("both/node.cfg", "lower\r\n");
  Put("real/sub/keep", "");
  Put("real/x.cfg", "beside the link's target\r\n");
  Put("x.cfg", "beside the link\r\n");
  fs::create_directory_symlink("real/sub", At("link"));
  fs::create_directories(At("drive_d/Bbs"));
  environment_ = {{"LINTEL_DRIVE_D", At("drive_d")}, {"LINTEL_DRIVE_E", "real"}, {"LINTEL_DRIVE_C", root_}};
  struct Case {
    std::string answer;
    std::string file;  // relative to the root; "" when neither may reach a file
  };
  const Case cases[] = {
      {"NODES\\DRIFT1.CFG", "nodes/DRIFT1.CFG"},  // the folder, not the file of that name
      {"Nodes\\DRIFT2.CFG", "nodes/DRIFT2.CFG"},  // even when the file is the exact spelling
      {"NODES", "Nodes"},                         // the last may be a file: first in byte order
      {"doors\\NODE1\\DRIFT.CFG", "Doors/Node1/drift.cfg"},
      {"both\\node.cfg", "both/node.cfg"},  // the exact spelling first
      {"both\\NoDe.CfG", "both/NODE.CFG"},
      {"link\\..\\x.cfg", "real/x.cfg"},  // ".." after a link: the target's parent
      {"LINK\\..\\X.CFG", "real/x.cfg"},
      {"link\\KEEP", "real/sub/keep"},
      {"Nodes\\..\\X.CFG", "x.cfg"},  // ".." after a real folder
      {"doors\\node1\\..\\.\\NODE1\\drift.cfg", "Doors/Node1/drift.cfg"},
      {"C:\\DOORS\\NODE1\\DRIFT.CFG", "Doors/Node1/drift.cfg"},
      {"c:x.cfg", "x.cfg"},
      {"D:\\BBS\\NODE3.CFG", "drive_d/Bbs/NODE3.CFG"},
      {"e:\\SUB\\..\\X.CFG", "real/x.cfg"},  // a relative drive starts at the base
      {"\\..\\.." + root_ + "\\X.CFG", "x.cfg"},
      {"X.CFG\\..\\X.CFG", ""},  // a file is no folder on the way
      {"NOWHERE\\..\\X.CFG", ""},
      {"NOWHERE\\NODE.CFG", ""},
  };
  int line = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    std::string marker = "written for row " + std::to_string(++line);
    std::string configPath =
        ResolveNodeFileName(c.answer, root_, [this](std::string_view name) { return Variable(name); });
    PosixFiles door(root_, [this](std::string_view name) { return Variable(name); });
    NodeFile file;
    if (c.file.empty()) {
      EXPECT_THROW(file.Create(c.answer, configPath), NodeFileError);
      EXPECT_THROW(door.ReadAll(c.answer), RuntimeFailure);
      continue;
    }
    file.Create(c.answer, configPath);
    file.WriteLine(marker);
    file.Close();
    EXPECT_EQ(marker + "\r\n", Read(At(c.file)));
    EXPECT_EQ(marker + "\r\n", door.ReadAll(c.answer));
    struct stat viaConfig {
    }, viaDoor{};
    ASSERT_EQ(0, stat(configPath.c_str(), &viaConfig));
    ASSERT_EQ(0, stat(door.Resolve(c.answer).c_str(), &viaDoor));
    EXPECT_EQ(viaConfig.st_ino, viaDoor.st_ino);
  }
}

// The resolver sees the file system only through its hooks: a listing, an entry's kind
// and the environment. A directory that cannot be listed still takes exact spellings.
TEST(DosPathResolver, AsksOnlyItsHooks) {
  std::map<std::string, EntryKind> kinds = {{"/bbs", EntryKind::kDirectory},
                                            {"/bbs/Node1", EntryKind::kDirectory},
                                            {"/bbs/Node1/DOOR.SYS", EntryKind::kOther},
                                            {"/shut", EntryKind::kDirectory},
                                            {"/shut/DOOR.SYS", EntryKind::kOther}};
  std::map<std::string, std::vector<std::string>> listings = {
      {"/", {"bbs", "shut"}}, {"/bbs", {"Node1"}}, {"/bbs/Node1", {"DOOR.SYS"}}};
  std::vector<std::string> listed;
  DosPathHooks hooks{[&](const std::string& path) {
                       auto found = kinds.find(path);
                       return found == kinds.end() ? EntryKind::kMissing : found->second;
                     },
                     [&](const std::string& directory) {
                       listed.push_back(directory);
                       return listings[directory];
                     },
                     [](std::string_view name) -> std::optional<std::string> {
                       if (name == "LINTEL_DRIVE_B") return "/bbs";
                       return std::nullopt;
                     }};
  DosPathResolver resolver("/bbs", hooks);
  struct Case {
    const char* dosPath;
    const char* host;
    bool directoryMissing;
  };
  const Case cases[] = {
      {"node1\\door.sys", "/bbs/Node1/DOOR.SYS", false},
      {"B:\\NODE1\\DOOR.SYS", "/bbs/Node1/DOOR.SYS", false},
      {"\\SHUT\\door.sys", "/shut/door.sys", false},  // unreadable: kept as typed
      {"\\shut\\DOOR.SYS", "/shut/DOOR.SYS", false},
      {"node2\\door.sys", "/bbs/node2/door.sys", true},
      {"node1\\door.sys\\x", "/bbs/Node1/door.sys/x", true},  // a file is no folder
      {"Z:", "/", false},
      {"node1\\", "/bbs/Node1/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosPath);
    DosPathResult result = resolver.Resolve(c.dosPath);
    EXPECT_EQ(c.host, result.host);
    EXPECT_EQ(c.directoryMissing, result.directoryMissing);
    EXPECT_EQ(nullptr, result.badName);
  }
  for (std::string bad :
       {std::string(), std::string("a\0b", 3), std::string(256, 'n'), std::string(4096, 'n')})
    EXPECT_NE(nullptr, resolver.Resolve(bad).badName) << bad.size();
}

}  // namespace lintel
