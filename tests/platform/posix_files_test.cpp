// SPDX-License-Identifier: MIT
#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "platform/failure.h"
#include "platform/fake_files.h"

namespace lintel {

namespace {
namespace fs = std::filesystem;

// A fresh directory under /tmp, removed with everything in it at the end.
class ScopedTempDir {
 public:
  ScopedTempDir() {
    // An array rather than a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char pattern[] = "/tmp/drift_files_XXXXXX";
    path_ = mkdtemp(pattern);
    // mkdtemp creates the directory with mode 0700; the tests that act as a second user need to
    // get into it.
    chmod(path_.c_str(), 0755);
  }
  // Some tests take write permission from a folder, and then its entries cannot be deleted by an
  // ordinary owner. The loop gives the owner full rights on each directory before remove_all runs.
  ~ScopedTempDir() {
    for (auto& entry : fs::recursive_directory_iterator(path_))
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(path_);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Works on the exact host path, past the name lookup under test, and makes missing parent folders.
// An existing file is overwritten whole.
void Write(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Binary, so CR LF stays as it is on disk. A file that cannot be opened reads as an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One level only, but with names that start with a dot, so a temporary file left behind shows up
// in the comparison.
std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

EnvironmentLookup Environment(std::map<std::string, std::string> variables) {
  // The map is captured by copy, so the lookup stays usable after the argument is gone. A variable
  // that is not in the map gives nullopt, not an empty value.
  return [variables](std::string_view name) -> std::optional<std::string> {
    auto found = variables.find(std::string(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// The error number the operation fails with, 0 when it succeeds.
int ErrorOf(const std::function<void()>& operation) {
  // Only RuntimeFailure is turned into a number; another exception passes through and fails the
  // test.
  try {
    operation();
  } catch (const RuntimeFailure& failure) {
    return failure.errorNumber();
  }
  return 0;
}

// Runs body in a forked child and returns its exit code (the error number it met).
int InChild(const std::function<int()>& body) {
  // Whatever the body changes about its process, such as user id, limits or signal handling, ends
  // with the child. An exit code keeps eight bits, so the numbers returned must stay below 256; a
  // child ended by a signal gives -1.
  pid_t pid = fork();
  // _exit skips the destructors and exit handlers the child inherited, among them the one that
  // would delete the parent's temporary directory.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PosixFilesTest : public ::testing::Test {
 protected:
  ScopedTempDir root;
  // Drive C and the base directory are the same folder, so "C:\X" and plain "X" reach one file. It
  // is declared after root, whose path it needs.
  PosixFiles files{root.path(), Environment({{"LINTEL_DRIVE_C", root.path()}})};
};
}  // namespace

TEST_F(PosixFilesTest, EveryCaseOfANameReachesTheExistingFile) {
  Write(root / "Drift.dat", "Old Author\r\nline one\r\nline two\r\n");
  for (const char* name : {"Drift.dat", "DRIFT.DAT", "drift.DAT", "C:\\DRIFT.DAT", "C:drift.dat"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(root / "Drift.dat", files.Resolve(name));
    EXPECT_EQ("Old Author\r\nline one\r\nline two\r\n", files.ReadAll(name));
  }
  files.ReplaceWhole("DRIFT.DAT", "New\r\n1\r\n2\r\n");
  EXPECT_EQ("New\r\n1\r\n2\r\n", Read(root / "Drift.dat"));
  // A single entry shows that the replace wrote to the spelling on disk and did not create
  // DRIFT.DAT beside it.
  EXPECT_EQ(std::set<std::string>{"Drift.dat"}, Entries(root.path()));
}

TEST_F(PosixFilesTest, ResolvesDosPathsComponentByComponent) {
  Write(root / "bbs/Node1/door.sys", "x");
  Write(root / "bbs/a.txt", "lower");
  Write(root / "bbs/A.TXT", "upper");
  // Sub and sub differ only in case, one a directory and one a file. In "SUB\NEW.DAT" the first
  // component has to be a directory, so Sub is taken.
  fs::create_directories(root / "Sub");
  Write(root / "sub", "a file spelled like the directory");
  struct Case {
    const char* dosPath;
    std::string host;
  };
  // For "bbs\a.TXT" neither file matches exactly, and A.TXT wins because 'A' (0x41) sorts before
  // 'a' (0x61). Components that do not exist keep the case they were given, and ".." at the root
  // stays there.
  const Case cases[] = {
      {"C:\\BBS\\NODE1\\DOOR.SYS", root / "bbs/Node1/door.sys"},
      {"c:bbs/node1\\Door.Sys", root / "bbs/Node1/door.sys"},
      {"BBS\\\\NODE1\\.\\DOOR.SYS", root / "bbs/Node1/door.sys"},
      {"BBS\\NODE1\\..\\..\\BBS\\NODE1\\DOOR.SYS", root / "bbs/Node1/door.sys"},
      {"bbs\\a.txt", root / "bbs/a.txt"},  // the exact spelling wins
      {"bbs\\A.TXT", root / "bbs/A.TXT"},
      {"bbs\\a.TXT", root / "bbs/A.TXT"},                           // else the first in byte order
      {"SUB\\NEW.DAT", root / "Sub/NEW.DAT"},                       // a directory where one is wanted
      {"BBS\\Node1\\NewFile.Dat", root / "bbs/Node1/NewFile.Dat"},  // created as named
      {"NODIR\\Deeper\\x.dat", root / "NODIR/Deeper/x.dat"},
      {"D:\\tmp", "/tmp"},  // an unmapped drive is the root
      {"D:", "/"},
      {"\\..\\..\\tmp", "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosPath);
    // A fresh instance each: the first lookup of a name is what each row shows.
    PosixFiles fresh{root.path(), Environment({{"LINTEL_DRIVE_C", root.path()}})};
    EXPECT_EQ(c.host, fresh.Resolve(c.dosPath));
  }
  // A drive variable that holds a relative path counts from the base directory, so E: is the bbs
  // folder under root.
  PosixFiles relativeDrive(root.path(), Environment({{"LINTEL_DRIVE_E", "bbs"}}));
  EXPECT_EQ(root / "bbs/Node1/door.sys", relativeDrive.Resolve("E:\\node1\\door.sys"));
}

TEST_F(PosixFilesTest, TextLinesEndWithCrLfLfOrCrAloneInBothReaders) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
    bool byteOrderMark = false;
  };
  // The CR is byte 65536 and the LF byte 65537. A reader that forgot the CR at the end of a 64 KB
  // chunk would take the LF for an extra empty line.
  const std::string longLine(65535, 'x');  // its CR LF straddles the reader's chunks
  const size_t cap = TextInput::kMaxLineLength;
  // The first kMaxLineLength bytes are kept and the 196608 z's after them dropped, up to the line
  // end. None of them may turn up as a line of its own.
  const std::string huge = std::string(cap, 'h') + std::string(3 * 65536, 'z');
  const std::string bom = "\xEF\xBB\xBF";
  // Only CR followed by LF counts as one end. In "b\n\rc" the order is reversed, so there are two
  // ends with an empty line between them.
  const Case cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lf, no end on the last line", "a\nb", {"a", "b"}},
      {"cr alone", "a\rb\r", {"a", "b"}},
      {"empty lines", "a\r\n\r\nb\n\rc", {"a", "", "b", "", "c"}},
      {"empty file", "", {}},
      {"chunk boundary", longLine + "\r\ny", {std::string(cap, 'x'), "y"}},
      {"line at the cap", std::string(cap, 'c') + "\r\nnext", {std::string(cap, 'c'), "next"}},
      {"longer line cut, still one line", huge + "\r\nnext\r\n", {std::string(cap, 'h'), "next"}},
      {"longer last line without end", "a\n" + huge, {"a", std::string(cap, 'h')}},
      {"byte-order mark skipped", bom + "COM1:\r\n2400\r\n", {"COM1:", "2400"}, true},
      {"mark alone", bom, {}, true},
      {"mark only at the start", "a\r\n" + bom + "b", {"a", bom + "b"}},
      {"part of a mark stays", "\xEF\xBBx\r\n", {"\xEF\xBBx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(root / "LINES.TXT", c.content);
    // The file reader and the in-memory one must split the same content alike, so each row runs
    // through both.
    std::unique_ptr<TextInput> readers[] = {files.OpenInput("lines.txt"), MakeStringTextInput(c.content)};
    for (auto& input : readers) {
      std::vector<std::string> lines;
      while (!input->AtEnd()) lines.push_back(input->ReadLine());
      EXPECT_EQ(c.lines, lines);
      EXPECT_EQ(c.byteOrderMark, input->HadByteOrderMark());
      // Reading on after the last line raises an error instead of returning an empty string, which
      // could not be told from an empty line.
      EXPECT_EQ(kErrorInputPastEnd, ErrorOf([&] { input->ReadLine(); }));
    }
  }
}

// Reads are sized to the file's length; a file that grows meanwhile, or one whose
// length the system does not tell (/proc), is still read to its end.
TEST_F(PosixFilesTest, ReadsPastTheLengthTheFileHadAtOpen) {
  std::string status = Read("/proc/self/status");
  ASSERT_GT(status.size(), 100u);
  // Only the first five characters are compared, because the values further on can change between
  // two reads of a live status file.
  EXPECT_EQ(status.substr(0, 5), files.ReadAll("/proc/self/status").substr(0, 5));
  std::unique_ptr<TextInput> procInput = files.OpenInput("/proc/self/status");
  size_t lines = 0;
  while (!procInput->AtEnd()) lines += procInput->ReadLine().empty() ? 0 : 1;
  EXPECT_EQ(static_cast<size_t>(std::count(status.begin(), status.end(), '\n')), lines);

  Write(root / "GROWS.TXT", "first\r\n");
  std::unique_ptr<TextInput> input = files.OpenInput("grows.txt");
  // The file had 7 bytes when it was opened and gets 5008 more before the first ReadLine, so a
  // reader that stopped at the old length would lose both later lines.
  std::ofstream(root / "GROWS.TXT", std::ios::app) << std::string(5000, 'g') << "\r\nlast\r\n";
  EXPECT_EQ("first", input->ReadLine());
  EXPECT_EQ(std::string(5000, 'g'), input->ReadLine());
  EXPECT_EQ("last", input->ReadLine());
  EXPECT_TRUE(input->AtEnd());
}

TEST_F(PosixFilesTest, DescriptorsAreCloseOnExec) {
  Write(root / "node.cfg", "line\r\n");
  auto input = files.OpenInput("NODE.CFG");
  int found = 0;
  for (auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // With the error_code form, a link that cannot be read gives an empty path, which does not
    // match, instead of an exception.
    if (fs::read_symlink(entry.path(), error) != root / "node.cfg") continue;
    ++found;
    EXPECT_TRUE(fcntl(std::stoi(entry.path().filename()), F_GETFD) & FD_CLOEXEC);
  }
  // Exactly one match: with none, the loop would have checked nothing, and two would mean that a
  // second descriptor was left open.
  EXPECT_EQ(1, found);
}

TEST_F(PosixFilesTest, FailuresCarryTheDoorsErrorNumbers) {
  Write(root / "plain.txt", "0123456789");
  fs::create_directories(root / "Sub");
  struct Case {
    const char* name;
    std::function<void()> operation;
    int errorNumber;
  };
  // Records count from 1. In the ten-byte plain.txt with length 4, record 3 would need bytes 8 to
  // 11 and finds only two, while record 4 starts at 12, past the end; both give the same error.
  const Case cases[] = {
      {"empty name", [&] { files.Resolve(""); }, kErrorBadFileName},
      {"NUL byte", [&] { files.OpenInput(std::string("a\0b", 3)); }, kErrorBadFileName},
      {"component too long", [&] { files.ReplaceWhole(std::string(300, 'n'), "x"); }, kErrorBadFileName},
      {"missing file", [&] { files.OpenInput("NOSUCH.DAT"); }, kErrorFileNotFound},
      {"missing file length", [&] { files.FileLength("NOSUCH.DAT"); }, kErrorFileNotFound},
      {"missing directory", [&] { files.OpenInput("NODIR\\X.DAT"); }, kErrorPathNotFound},
      {"replace in missing directory", [&] { files.ReplaceWhole("NODIR\\X.DAT", "x"); }, kErrorPathNotFound},
      {"append in missing directory", [&] { files.Append("NODIR\\X.ERR", "x"); }, kErrorPathNotFound},
      {"put in missing directory", [&] { files.WriteRecord("NODIR\\U", 4, 1, "x"); }, kErrorPathNotFound},
      {"file as directory", [&] { files.ReadAll("PLAIN.TXT\\X"); }, kErrorPathNotFound},
      {"read a directory", [&] { files.OpenInput("SUB"); }, kErrorPathFileAccess},
      {"replace a directory", [&] { files.ReplaceWhole("sub", "x"); }, kErrorPathFileAccess},
      {"append to a directory", [&] { files.Append("sub", "x"); }, kErrorPathFileAccess},
      {"read a device", [&] { files.ReadAll("/dev/zero"); }, kErrorPathFileAccess},
      {"disk full on append", [&] { files.Append("/dev/full", "line\r\n"); }, kErrorDiskFull},
      {"record number 0", [&] { files.ReadRecord("PLAIN.TXT", 4, 0); }, kErrorBadRecordNumber},
      {"put record number 0", [&] { files.WriteRecord("PLAIN.TXT", 4, 0, "x"); }, kErrorBadRecordNumber},
      {"record past the end", [&] { files.ReadRecord("PLAIN.TXT", 4, 4); }, kErrorInputPastEnd},
      {"record cut by the end", [&] { files.ReadRecord("PLAIN.TXT", 4, 3); }, kErrorInputPastEnd},
      {"record of a missing file", [&] { files.ReadRecord("NOSUCH.DAT", 4, 1); }, kErrorFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.errorNumber, ErrorOf(c.operation));
  }
  // The failed operations must leave no trace: the file is unchanged, and no new file, folder or
  // temporary has appeared.
  EXPECT_EQ("0123456789", Read(root / "plain.txt"));
  EXPECT_EQ((std::set<std::string>{"plain.txt", "Sub"}), Entries(root.path()));
  EXPECT_TRUE(files.CanOpenForReading("Plain.Txt"));
  // CanOpenForReading answers false where OpenInput would throw, even for the empty name and for a
  // directory.
  for (const char* name : {"", "NOSUCH.DAT", "SUB", "NODIR\\X.DAT"})
    EXPECT_FALSE(files.CanOpenForReading(name)) << name;
}

TEST_F(PosixFilesTest, AccessDeniedIs70AndLeavesTheOldFile) {
  Write(root / "locked/DRIFT.DAT", "old");
  Write(root / "secret.dat", "hidden");
  chmod((root / "secret.dat").c_str(), 0);
  chmod((root / "locked").c_str(), 0555);
  // Root passes permission checks, so the child gives itself up to nobody first.
  auto asNobody = [&](const std::function<void()>& operation) {
    return InChild([&] {
      // The group goes first, since after setuid the process may no longer change it. 100 reports
      // that the switch itself failed and matches no expected error.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
      return ErrorOf(operation);
    });
  };
  EXPECT_EQ(kErrorPermissionDenied, asNobody([&] { files.ReplaceWhole("LOCKED\\drift.dat", "new"); }));
  EXPECT_EQ(kErrorPermissionDenied, asNobody([&] { files.Append("LOCKED\\LINTEL.ERR", "x"); }));
  EXPECT_EQ(kErrorPermissionDenied, asNobody([&] { files.ReadAll("SECRET.DAT"); }));
  EXPECT_EQ("old", Read(root / "locked/DRIFT.DAT"));
  EXPECT_EQ(std::set<std::string>{"DRIFT.DAT"}, Entries(root / "locked"));
}

// A second user against the BBS's files: the file's own permission decides, as
// opening it for writing would; a folder the door may not write is no obstacle to a
// file it may, which is then rewritten in place with its owner and mode.
TEST_F(PosixFilesTest, ReplaceHonoursTheFilesOwnPermissionsForASecondUser) {
  // Changing owners and becoming another user both need root, so the test is skipped rather than
  // failed for an ordinary user.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  struct Case {
    const char* name;
    mode_t folderMode, fileMode;
    uid_t fileOwner;
    int errorNumber;  // 0: written
  } cases[] = {
      {"read-only file, writable folder", 0777, 0444, 0, kErrorPermissionDenied},
      {"another owner's file, writable folder", 0777, 0644, 0, kErrorPermissionDenied},
      {"writable file, the BBS's folder", 0755, 0666, 0, 0},
      {"own file, the BBS's folder", 0755, 0600, 65534, 0},
      {"another owner's writable file, writable folder", 0777, 0660, 0, 0},
  };
  for (const Case& c : cases) {
    for (const char* name : {"DRIFT.DAT", "SFDOORS.DAT"}) {
      SCOPED_TRACE(std::string(c.name) + " " + name);
      std::string folder = root / c.name;
      Write(folder + "/" + name, "old contents, longer than the new\r\n");
      // The group is set to the second user's as well; that is what lets mode 0660 admit it in the
      // last row although the owner is 0.
      chown((folder + "/" + name).c_str(), c.fileOwner, 65534);
      chmod((folder + "/" + name).c_str(), c.fileMode);
      chmod(folder.c_str(), c.folderMode);
      int errorNumber = InChild([&] {
        // Supplementary groups inherited from root could grant access the row means to deny. They
        // and the group must be given up before the user id, while the process still has the right
        // to.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 100;
        PosixFiles asNobody(folder, nullptr);
        return ErrorOf([&] { asNobody.ReplaceWhole(name, "new\r\n"); });
      });
      EXPECT_EQ(c.errorNumber, errorNumber);
      // The new text is shorter than the old, so a rewrite in place that did not cut the file
      // would leave a visible tail.
      EXPECT_EQ(c.errorNumber == 0 ? "new\r\n" : "old contents, longer than the new\r\n",
                Read(folder + "/" + name));
      struct stat st {};
      ASSERT_EQ(0, stat((folder + "/" + name).c_str(), &st));
      // A new file renamed over the old one would belong to the second user. An unchanged owner
      // and mode show that the existing file was kept.
      EXPECT_EQ(c.fileOwner, st.st_uid);
      EXPECT_EQ(c.fileMode, st.st_mode & 07777);
      EXPECT_EQ(std::set<std::string>{name}, Entries(folder));
      // The folder is used again for the second name, and the check of its entries expects a
      // single file.
      fs::remove(folder + "/" + name);
    }
  }
}

// Case twins: the spelling first looked up wins, and every later spelling of the same
// name, in any case, reaches the same file and folder.
TEST_F(PosixFilesTest, CaseTwinsPartNeverBetweenReadAndWrite) {
  Write(root / "Drift.dat", "Mixed\r\n");
  Write(root / "DRIFT.DAT", "Upper\r\n");
  Write(root / "node1/sfdoors.dat", "lower\r\n");
  Write(root / "NODE1/SFDOORS.DAT", "stale\r\n");
  struct Case {
    const char* first;
    const char* later;
    const char* host;
  } cases[] = {
      {"Drift.dat", "DRIFT.DAT", "Drift.dat"},
      {"DRIFT.DAT", "Drift.dat", "DRIFT.DAT"},
      {"C:\\node1\\sfdoors.dat", "C:\\NODE1\\SFDOORS.DAT", "node1/sfdoors.dat"},
      {"NODE1\\SFDOORS.DAT", "node1/sfdoors.dat", "NODE1/SFDOORS.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // The spelling chosen first is remembered per instance, so a shared one would carry the choice
    // of one row into the next.
    PosixFiles door(root.path(), Environment({{"LINTEL_DRIVE_C", root.path()}}));
    std::string read = door.OpenInput(c.first)->ReadLine();
    EXPECT_EQ(Read(root / c.host), read + "\r\n");
    door.ReplaceWhole(c.later, "written\r\n");
    EXPECT_EQ("written\r\n", Read(root / c.host));
    EXPECT_EQ(root / c.host, door.Resolve(c.later));
    // Puts back what this row overwrote, since a later row may read the same file; ReadLine had
    // taken off the line end.
    Write(root / c.host, read + "\r\n");
  }
  // A remembered file that has gone since is looked up again.
  PosixFiles door(root.path(), nullptr);
  door.Resolve("Drift.dat");
  fs::remove(root / "Drift.dat");
  EXPECT_EQ(root / "DRIFT.DAT", door.Resolve("drift.dat"));
}

// A door killed mid-write leaves ".NAME.PID.N.tmp"; the next run's first read or write
// in that folder removes such files of processes that are gone, and nothing else.
TEST_F(PosixFilesTest, TemporariesOfDeadWritersGoAtTheNextRun) {
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  // Until it is waited for, an exited child still holds its pid as a zombie and would count as a
  // running process.
  waitpid(dead, nullptr, 0);
  std::string deadPid = std::to_string(dead);
  // Near misses that must survive: pid 1 is running, "x" is not a number, one name has no file
  // part, one has no leading dot, and one lacks the counter after the pid.
  const std::set<std::string> kept = {"DRIFT.DAT",          ".DRIFT.DAT.1.0.tmp",
                                      ".DRIFT.DAT.x.0.tmp", "." + deadPid + ".0.tmp",
                                      "notes.tmp",          ".DRIFT.DAT." + deadPid + ".tmp"};
  for (const std::string& name : kept) Write(root / name, "x");
  for (const std::string& name : {".DRIFT.DAT." + deadPid + ".7.tmp", ".SFDOORS.DAT." + deadPid + ".0.tmp"})
    Write(root / name, "half");
  Write(root / "node/DOOR.SYS", "x");
  Write(root / ("node/.DOOR.SYS." + deadPid + ".2.tmp"), "half");
  std::set<std::string> expected = kept;
  expected.insert("node");
  files.OpenInput("drift.dat");
  EXPECT_EQ(expected, Entries(root.path()));
  // The node folder is first touched by a write here, while the root folder was cleaned through a
  // read.
  files.ReplaceWhole("NODE\\DOOR.SYS", "y");
  EXPECT_EQ(std::set<std::string>{"DOOR.SYS"}, Entries(root / "node"));

  // The real thing: writers killed at any moment of their write.
  std::string big(1 << 20, 'b');
  for (int round = 0; round < 20; ++round) {
    pid_t writer = fork();
    if (writer == 0) {
      PosixFiles door(root.path(), nullptr);
      for (;;) door.ReplaceWhole("NODE\\DOOR.SYS", big);
    }
    // The delay grows from 500 to 6200 microseconds over the rounds, so the kills fall at
    // different points of the writer's work.
    usleep(static_cast<useconds_t>(500 + round * 300));
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    // A new instance stands for the next run, because the clean-up belongs to the first use of a
    // folder.
    PosixFiles next(root.path(), nullptr);
    next.OpenInput("node\\door.sys");
    EXPECT_EQ(std::set<std::string>{"DOOR.SYS"}, Entries(root / "node"));
    std::string content = Read(root / "node/DOOR.SYS");
    // Either no write was finished and the old "y" stands, or the whole megabyte is there. A part
    // of it would match neither.
    EXPECT_TRUE(content == "y" || content == big);
  }
}

// The killed writer's pid may belong to another process by the next run (pids wrap at
// 32768 on many machines): a temporary older than that process is stale all the same,
// while one as new as its live owner stays.
TEST_F(PosixFilesTest, TemporaryOfAWriterWhosePidWasTakenAgainGoes) {
  pid_t later = fork();
  if (later == 0) {
    // The child only has to stay alive and hold its pid, standing for an unrelated process that
    // was given the dead writer's number.
    pause();
    _exit(0);
  }
  const std::string stale = ".DRIFT.DAT." + std::to_string(later) + ".0.tmp";
  // The parent of the test process is running and started before this file was written, so the
  // file may really be its own.
  const std::string live = ".SFDOORS.DAT." + std::to_string(getppid()) + ".0.tmp";
  Write(root / stale, "half");
  Write(root / live, "half");
  Write(root / "DRIFT.DAT", "x");
  // Both times are set an hour back, well before the child was started, so the child cannot have
  // written this file although the pid matches.
  const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, (root / stale).c_str(), hourAgo, 0));
  files.OpenInput("DRIFT.DAT");
  kill(later, SIGKILL);
  waitpid(later, nullptr, 0);
  EXPECT_EQ((std::set<std::string>{"DRIFT.DAT", live}), Entries(root.path()));
}

TEST_F(PosixFilesTest, ReplaceThatFailsLeavesTheOldFileAndNoTemporary) {
  Write(root / "Drift.dat", "Old Author\r\nold 1\r\nold 2\r\n");
  int errorNumber = InChild([&] {
    // By default SIGXFSZ kills a process that exceeds its file size limit. When it is ignored,
    // write() fails instead and the error can reach ReplaceWhole.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};  // the disk fills after 16 bytes
    setrlimit(RLIMIT_FSIZE, &limit);
    return ErrorOf([&] { files.ReplaceWhole("DRIFT.DAT", std::string(1000, 'n')); });
  });
  EXPECT_EQ(kErrorDiskFull, errorNumber);
  EXPECT_EQ("Old Author\r\nold 1\r\nold 2\r\n", Read(root / "Drift.dat"));
  EXPECT_EQ(std::set<std::string>{"Drift.dat"}, Entries(root.path()));
}

TEST_F(PosixFilesTest, ReplaceKeepsModeAndLinkAndCreatesWithUmask) {
  Write(root / "DOOR.SYS", "old");
  chmod((root / "DOOR.SYS").c_str(), 0640);
  files.ReplaceWhole("door.sys", "new");
  EXPECT_EQ("new", Read(root / "DOOR.SYS"));
  EXPECT_EQ(fs::perms(0640), fs::status(root / "DOOR.SYS").permissions());

  // The umask belongs to the whole process, so it is fixed for this one call and then restored. A
  // new file gets 0666 without the bits of 022, which is 0644.
  mode_t mask = umask(022);
  files.ReplaceWhole("Fresh.Dat", "x");
  umask(mask);
  EXPECT_EQ(fs::perms(0644), fs::status(root / "Fresh.Dat").permissions());

  Write(root / "real/chain.txt", "old");
  fs::create_symlink(root / "real/chain.txt", root / "CHAIN.TXT");
  files.ReplaceWhole("chain.txt", "new");
  // Renaming a new file onto CHAIN.TXT would have put a plain file in place of the link. The
  // target has to change and the link stay, with no temporary left in the target's folder.
  EXPECT_TRUE(fs::is_symlink(root / "CHAIN.TXT"));
  EXPECT_EQ("new", Read(root / "real/chain.txt"));
  EXPECT_EQ(std::set<std::string>{"chain.txt"}, Entries(root / "real"));
}

TEST_F(PosixFilesTest, AppendAddsToTheEndAndCreates) {
  files.Append("LINTEL.ERR", "one\r\n");
  // The other spelling must reach the file the first call created; otherwise there would be two
  // files of five bytes and not one of ten.
  files.Append("lintel.err", "two\r\n");
  EXPECT_EQ("one\r\ntwo\r\n", Read(root / "LINTEL.ERR"));
  EXPECT_EQ(10, files.FileLength("Lintel.Err"));
}

TEST_F(PosixFilesTest, RecordsAreReadAndWrittenInPlace) {
  Write(root / "USERS", "aaaabbbbcccc");
  // Record n starts at (n - 1) * length, so record 2 of length 4 covers bytes 4 to 7 and its
  // neighbours stay untouched.
  files.WriteRecord("users", 4, 2, "XYZW");
  EXPECT_EQ("aaaaXYZWcccc", Read(root / "USERS"));
  files.WriteRecord("users", 4, 1, "123456");  // cut to the record length
  // Record 5 starts at byte 16 of a 12-byte file: bytes 12 to 15 become zeros, then come q and
  // three NULs, 20 bytes in all.
  files.WriteRecord("users", 4, 5, "q");       // padded, and the gap zero-filled
  EXPECT_EQ(std::string("1234XYZWcccc\0\0\0\0q\0\0\0", 20), Read(root / "USERS"));
  EXPECT_EQ("XYZW", files.ReadRecord("USERS", 4, 2));
  EXPECT_EQ(std::string("q\0\0\0", 4), files.ReadRecord("USERS", 4, 5));
  files.WriteRecord("NEW.DAT", 3, 2, "abc");
  EXPECT_EQ(std::string("\0\0\0abc", 6), Read(root / "NEW.DAT"));
}

TEST_F(PosixFilesTest, NoNameCrashesTheResolver) {
  Write(root / "bbs/door.sys", "x");
  const char pieces[] = {'a', 'B', '\\', '/', '.', ':', 'C', '\0', '\xff', ' ', '*'};
  // With a fixed seed mt19937 gives the same names on each run, so a failure can be repeated.
  std::mt19937 random(1993);
  for (int round = 0; round < 3000; ++round) {
    std::string name;
    int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) name += pieces[random() % sizeof pieces];
    // About one name in fifty ends in a component far longer than file systems usually allow; a
    // length of 0 above also brings in the empty name.
    if (random() % 50 == 0) name += std::string(5000, 'z');
    try {
      // Random names can lead out of the temporary directory through a slash or "..", so only
      // calls that do not write are made.
      files.Resolve(name);
      files.CanOpenForReading(name);
    } catch (const RuntimeFailure& failure) {
      // A name may be refused, but only as a bad file name; another error number from these two
      // calls is a failure.
      EXPECT_EQ(kErrorBadFileName, failure.errorNumber()) << name;
    }
  }
}

}  // namespace lintel
