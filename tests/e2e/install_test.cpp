// SPDX-License-Identifier: MIT
// What a sysop installs: the manual pages as man renders them, DRIFT.DOC and the
// examples as DOS-era tools read them, the systemd units as systemd checks them, the
// Debian changelog made from CHANGELOG.md, and the Debian package as lintian judges it
// and unpacked into a scratch root with its door run from there.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "e2e/e2e_support.h"

namespace lintel {

namespace {

using namespace e2e;

const fs::path kSource = DRIFT_SOURCE_DIR;

struct CommandResult {
  int status = -1;     // exit status, -1 when it did not exit normally
  std::string output;  // standard output and standard error together
};

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, got);
  int status = pclose(pipe);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<fs::path> ManualPages() {
  std::vector<fs::path> pages;
  for (const auto& entry : fs::directory_iterator(kSource / "docs/man"))
    if (entry.path().extension() == ".1") pages.push_back(entry.path());
  return pages;
}

TEST(InstalledDocs, ManualPagesRenderWithoutWarnings) {
  if (!HaveProgram("groff")) GTEST_SKIP() << "groff is not installed";
  std::vector<fs::path> pages = ManualPages();
  ASSERT_FALSE(pages.empty());
  for (const fs::path& page : pages) {
    SCOPED_TRACE(page.filename().string());
    CommandResult check = RunCommand("groff -man -Tutf8 -ww -z " + ShellQuoted(page.string()));
    EXPECT_EQ(0, check.status);
    EXPECT_EQ("", check.output);
    CommandResult shown = RunCommand("groff -man -Tutf8 -P-cbou " + ShellQuoted(page.string()));
    std::string program = page.stem().string();
    EXPECT_NE(std::string::npos, shown.output.find("NAME\n       " + program + " ")) << shown.output;
    EXPECT_NE(std::string::npos, shown.output.find("SYNOPSIS\n       " + program)) << shown.output;
    // Every page dated the same way and naming the release the programs report.
    std::smatch title;
    std::string text = ReadFile(page);
    ASSERT_TRUE(std::regex_search(text, title, std::regex("(^|\n)(\\.TH [^\n]*)")));
    EXPECT_TRUE(
        std::regex_match(title[2].str(), std::regex("\\.TH [A-Z]+ 1 \"[0-9]{4}-[0-9]{2}-[0-9]{2}\" "
                                                    "\"driftdoor " DRIFT_VERSION "\" \"User Commands\"")))
        << title[2];
  }
}

// DRIFT.DOC is read with DOS-era viewers and on code page 437 screens: printable ASCII,
// CR LF, 80 columns. The examples are copied into node folders as they are.
TEST(InstalledDocs, SysopFilesKeepCrLfAndAscii) {
  struct Case {
    const char* path;
    size_t minimumLines;
  };
  for (const Case& c : {Case{"docs/DRIFT.DOC", 100}, Case{"docs/examples/DRIFT.DAT", 3},
                        Case{"docs/examples/CHAIN.TXT", 29}}) {
    SCOPED_TRACE(c.path);
    std::string content = ReadFile(kSource / c.path);
    ASSERT_FALSE(content.empty());
    std::vector<std::string> lines = SplitCrLf(content);
    EXPECT_LE(c.minimumLines, lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_GE(79u, lines[i].size()) << "line " << i + 1;
      for (char ch : lines[i]) ASSERT_TRUE(ch >= 0x20 && ch < 0x7F) << "line " << i + 1 << ": " << lines[i];
    }
  }
  EXPECT_EQ(3u, SplitCrLf(ReadFile(kSource / "docs/examples/DRIFT.DAT")).size());
}

// A newcomer installs what README lists and CI installs the same, then both run the
// same test command.
TEST(Readme, ListsThePackagesCiInstallsAndItsTestCommand) {
  std::string readme = ReadFile(kSource / "README.md");
  std::string ci = ReadFile(kSource / ".ci/run");
  auto words = [](const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> list;
    for (std::string word; in >> word;)
      if (word != "\\") list.push_back(word);
    std::sort(list.begin(), list.end());
    return list;
  };
  std::smatch listed, installed;
  ASSERT_TRUE(std::regex_search(readme, listed, std::regex("\n```\nsudo apt-get install ([^\n]+)\n```\n")));
  ASSERT_TRUE(std::regex_search(ci, installed, std::regex("\nfor pkg in ([^;]+); do\n")));
  EXPECT_EQ(words(listed[1]), words(installed[1]));
  EXPECT_NE(std::string::npos, readme.find("\n```\n./scripts/run-tests\n```\n"));
  EXPECT_EQ(ci.size() - std::string("\n./scripts/run-tests\n").size(), ci.rfind("\n./scripts/run-tests\n"));
}

// The units as shipped, but for the door's path: systemd's own checker, its manual page
// look-ups included (the pages put where man finds them).
TEST(InstalledDocs, SystemdUnitsPassVerify) {
  if (!HaveProgram("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  NodeFolder scratch;
  fs::create_directories(scratch.Path() / "units");
  fs::create_directories(scratch.Path() / "man/man1");
  for (const fs::path& page : ManualPages()) fs::copy(page, scratch.Path() / "man/man1");
  for (const char* unit : {"driftdoor.socket", "driftdoor@.service"}) {
    std::string text = ReadFile(kSource / "contrib/systemd" / unit);
    for (size_t at; (at = text.find("/usr/bin/driftdoor")) != std::string::npos;)
      text.replace(at, std::string("/usr/bin/driftdoor").size(), DRIFTDOOR_PATH);
    scratch.Write(std::string("units/") + unit, text);
  }
  fs::path units = scratch.Path() / "units";
  CommandResult verify =
      RunCommand("MANPATH=" + ShellQuoted((scratch.Path() / "man").string()) + " systemd-analyze verify " +
                 ShellQuoted((units / "driftdoor.socket").string()) + " " +
                 ShellQuoted((units / "driftdoor@.service").string()));
  EXPECT_EQ(0, verify.status) << verify.output;
  EXPECT_EQ("", verify.output);
}

// The Debian changelog as cmake/debian_changelog.cmake makes it from CHANGELOG.md:
// released sections only, items rewrapped, dates in the form dpkg reads; a CHANGELOG.md
// whose newest release is not the package's, or that is not in the expected form, fails.
TEST(DebianChangelog, MadeFromChangelogMd) {
  if (!HaveProgram("cmake")) GTEST_SKIP() << "cmake is not installed";
  struct Case {
    const char* name;
    const char* markdown;
    int status;
    const char* made;  // the changelog, or a part of the error
  } cases[] = {
      {"two releases",
       "# Changelog\n\nText.\n\n## Unreleased\n\n- Not yet.\n\n## 2.0.0 - 2027-01-02\n\n"
       "- A change whose text goes on past the width of one line of the changelog; so it\n"
       "  is wrapped [at a word].\n- `Second`.\n\n## 1.0.0 - 2024-02-29\n- First.\n",
       0,
       "pkg (2.0.0) unstable; urgency=medium\n\n"
       "  * A change whose text goes on past the width of one line of the changelog;\n"
       "    so it is wrapped [at a word].\n"
       "  * Second.\n\n"
       " -- A Maintainer <a@b.example>  Sat, 02 Jan 2027 12:00:00 +0000\n\n"
       "pkg (1.0.0) unstable; urgency=medium\n\n"
       "  * First.\n\n"
       " -- A Maintainer <a@b.example>  Thu, 29 Feb 2024 12:00:00 +0000\n"},
      {"newest release not the package's", "## Unreleased\n- Next.\n## 1.0.0 - 2024-02-29\n- First.\n", 1,
       "the newest release is 1.0.0, the package is 2.0.0"},
      {"no release", "## Unreleased\n- Next.\n", 1, "no \"## 2.0.0 - YYYY-MM-DD\" release"},
      {"a heading of another form", "## 2.0.0 (2027-01-02)\n- One.\n", 1, "CHANGELOG.md:1: expected"},
      {"a release without items", "## 2.0.0 - 2027-01-02\n\n## 1.0.0 - 2024-02-29\n- First.\n", 1,
       "release 2.0.0 lists no change"},
      {"text outside an item", "## 2.0.0 - 2027-01-02\nLoose text.\n", 1, "CHANGELOG.md:2: expected a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodeFolder scratch;
    scratch.Write("CHANGELOG.md", c.markdown);
    fs::path made = scratch.Path() / "changelog";
    CommandResult run = RunCommand(
        "cd " + ShellQuoted(scratch.Path().string()) + " && cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog " +
        "-DPACKAGE=pkg -DVERSION=2.0.0 '-DMAINTAINER=A Maintainer <a@b.example>' -P " +
        ShellQuoted((kSource / "cmake/debian_changelog.cmake").string()));
    EXPECT_EQ(c.status, run.status) << run.output;
    if (c.status == 0)
      EXPECT_EQ(c.made, ReadFile(made));
    else {
      EXPECT_NE(std::string::npos, run.output.find(c.made)) << run.output;
      EXPECT_FALSE(fs::exists(made));
    }
  }
}

bool HavePackagingTools() {
  for (const char* program : {"cpack", "dpkg-deb", "dpkg-shlibdeps", "file"})
    if (!HaveProgram(program)) return false;
  return true;
}

// cpack -G DEB from this build into `out`; the .deb made, or an empty path.
// The package of that name among those cpack makes (driftdoor, liblintel-dev).
fs::path BuildPackage(const fs::path& out, const std::string& package = "driftdoor") {
  CommandResult pack = RunCommand("cpack -G DEB --config " + ShellQuoted(CPACK_CONFIG_PATH) + " -B " +
                                  ShellQuoted(out.string()));
  EXPECT_EQ(0, pack.status) << pack.output;
  if (fs::is_directory(out))
    for (const auto& entry : fs::directory_iterator(out))
      if (entry.path().extension() == ".deb" && entry.path().filename().string().starts_with(package + "_"))
        return entry.path();
  ADD_FAILURE() << "no package made: " << pack.output;
  return {};
}

// lintian as a distribution's archive runs it: no error; warnings are allowed.
TEST(DebianPackage, LintianFindsNoError) {
  if (!HavePackagingTools() || !HaveProgram("lintian"))
    GTEST_SKIP() << "cpack, dpkg-dev, file or lintian missing";
  NodeFolder scratch;
  for (const char* package : {"driftdoor", "liblintel-dev"}) {
    SCOPED_TRACE(package);
    fs::path deb = BuildPackage(scratch.Path() / "package", package);
    ASSERT_FALSE(deb.empty());
    CommandResult lint = RunCommand("lintian --no-cfg " + ShellQuoted(deb.string()));
    std::string errors;
    std::istringstream lines(lint.output);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("E: ", 0) == 0) errors += line + "\n";
    EXPECT_EQ("", errors) << lint.output;
    EXPECT_EQ(0, lint.status) << lint.output;
  }
}

// The door authors' package: unpacked anywhere, its CMake package and lintel.pc find the
// library and headers there, and the example door in it builds against them.
TEST(DebianPackage, KitPackageBuildsItsExampleWhereUnpacked) {
  if (!HavePackagingTools() || !HaveProgram("pkg-config"))
    GTEST_SKIP() << "cpack, dpkg-dev, file or pkg-config missing";
  NodeFolder scratch;
  fs::path deb = BuildPackage(scratch.Path() / "package", "liblintel-dev");
  ASSERT_FALSE(deb.empty());
  EXPECT_EQ("libdevel\n", RunCommand("dpkg-deb -f " + ShellQuoted(deb.string()) + " Section").output);
  fs::path root = scratch.Path() / "root";
  ASSERT_EQ(0,
            RunCommand("dpkg-deb -x " + ShellQuoted(deb.string()) + " " + ShellQuoted(root.string())).status);
  fs::path usr = root / "usr";
  CommandResult flags = RunCommand("PKG_CONFIG_PATH=" + ShellQuoted((usr / "lib/pkgconfig").string()) +
                                   " pkg-config --cflags --libs lintel");
  std::smatch include;
  ASSERT_TRUE(std::regex_search(flags.output, include, std::regex("-I(\\S+)"))) << flags.output;
  EXPECT_TRUE(fs::exists(fs::path(include[1].str()) / "lintel/lintel.h")) << flags.output;
  EXPECT_NE(std::string::npos, flags.output.find(" -llintel")) << flags.output;
  fs::path example = usr / "share/doc/liblintel-dev/examples/oneliners";
  fs::path build = scratch.Path() / "build";
  CommandResult made =
      RunCommand("cmake -S " + ShellQuoted(example.string()) + " -B " + ShellQuoted(build.string()) +
                 " -G Ninja -DCMAKE_PREFIX_PATH=" + ShellQuoted(usr.string()) + " -DCMAKE_CXX_FLAGS=" +
                 ShellQuoted(DRIFT_SANITIZE_FLAGS) + " && cmake --build " + ShellQuoted(build.string()));
  ASSERT_EQ(0, made.status) << made.output;
  EXPECT_EQ("oneliners 1.0\n", RunCommand(ShellQuoted((build / "oneliners").string()) + " --version").output);
}

// cpack -G DEB from this build: the programs, manual pages and docs, dependencies
// computed; unpacked into a scratch root, the door runs a local session from there.
TEST(DebianPackage, InstallsProgramsAndDocsAndItsDoorRuns) {
  if (!HavePackagingTools() || !HaveProgram("tmux")) GTEST_SKIP() << "cpack, dpkg-dev, file or tmux missing";
  NodeFolder scratch;
  fs::path deb = BuildPackage(scratch.Path() / "package");
  ASSERT_FALSE(deb.empty());
  CommandResult depends = RunCommand("dpkg-deb -f " + ShellQuoted(deb.string()) + " Depends");
  EXPECT_NE(std::string::npos, depends.output.find("libc6 (>= ")) << depends.output;
  EXPECT_NE(std::string::npos, depends.output.find("libstdc++6 (>= ")) << depends.output;

  fs::path root = scratch.Path() / "root";
  CommandResult unpack =
      RunCommand("dpkg-deb -x " + ShellQuoted(deb.string()) + " " + ShellQuoted(root.string()));
  ASSERT_EQ(0, unpack.status) << unpack.output;
  std::vector<std::string> expected = {"usr/bin/driftdoor",
                                       "usr/bin/driftcfg",
                                       "usr/share/doc/driftdoor/DRIFT.DOC",
                                       "usr/share/doc/driftdoor/README.md",
                                       "usr/share/doc/driftdoor/docs/troubleshooting.md",
                                       "usr/share/doc/driftdoor/examples/DRIFT.DAT",
                                       "usr/share/doc/driftdoor/examples/systemd/driftdoor@.service"};
  for (const std::string& file : expected) EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
  EXPECT_EQ(ReadFile(kSource / "docs/DRIFT.DOC"), ReadFile(root / "usr/share/doc/driftdoor/DRIFT.DOC"));
  // The sysop's README, not the developer's, its links leading to installed files.
  std::string readme = ReadFile(root / "usr/share/doc/driftdoor/README.md");
  EXPECT_EQ(ReadFile(kSource / "docs/README.sysop.md"), readme);
  for (const char* developer : {"scripts/", "ctest", "HACKING", "BUILD_TESTING", "cpack"})
    EXPECT_EQ(std::string::npos, readme.find(developer)) << developer;
  std::regex link("\\]\\(([^)]+)\\)");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), link); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(fs::is_regular_file(root / "usr/share/doc/driftdoor" / (*it)[1].str())) << (*it)[1];
  for (const fs::path& page : ManualPages()) {
    fs::path packed = root / "usr/share/man/man1" / (page.filename().string() + ".gz");
    EXPECT_EQ(ReadFile(page), RunCommand("gzip -dc " + ShellQuoted(packed.string())).output) << packed;
  }
  // The licence as LICENSE gives it, and the changelog's newest entry this release.
  std::string license = ReadFile(kSource / "LICENSE");
  std::string copyright = ReadFile(root / "usr/share/doc/driftdoor/copyright");
  std::smatch holder;
  ASSERT_TRUE(std::regex_search(license, holder, std::regex("Copyright \\(c\\) ([^\n]+)")));
  EXPECT_NE(std::string::npos, copyright.find("\nCopyright: " + holder[1].str() + "\n")) << copyright;
  std::string permission = license.substr(license.find("Permission is hereby granted"));
  permission = std::regex_replace(permission, std::regex("\n\n"), "\n.\n");
  permission = " " + std::regex_replace(permission, std::regex("\n(?!$)"), "\n ");
  EXPECT_NE(std::string::npos, copyright.find("License: Expat\n" + permission)) << copyright;
  std::string changelog =
      RunCommand("gzip -dc " + ShellQuoted((root / "usr/share/doc/driftdoor/changelog.gz").string())).output;
  EXPECT_EQ(0u, changelog.find("driftdoor (" DRIFT_VERSION ") unstable; urgency=medium\n")) << changelog;

  CommandResult version = RunCommand(ShellQuoted((root / "usr/bin/driftcfg").string()) + " --version");
  EXPECT_EQ(0, version.status);
  EXPECT_EQ("driftcfg " DRIFT_VERSION "\n", version.output);

  // A node folder set up from the installed example, the installed door run locally.
  NodeFolder node;
  fs::copy_file(root / "usr/share/doc/driftdoor/examples/DRIFT.DAT", node.Path() / "DRIFT.DAT",
                fs::copy_options::overwrite_existing);
  TmuxServer tmux("drift-package");
  std::string command =
      ShellQuoted((root / "usr/bin/driftdoor").string()) + " LOCAL; echo $? > status; exec cat";
  ASSERT_TRUE(tmux.NewSession("door", node.Path(), command));
  ASSERT_TRUE(tmux.WaitForText("door", "Just A Thought From SysOp!"));
  EXPECT_TRUE(tmux.WaitForText("door", "Why not leave a thought today!"));
  tmux.Type("door", "y");
  ASSERT_TRUE(tmux.WaitForText("door", "Enter Line 1 Of Your Thought"));
  tmux.Type("door", "From the package", true);
  ASSERT_TRUE(tmux.WaitForText("door", "Enter Line 2 Of Your Thought"));
  tmux.Type("door", "installed in a scratch root", true);
  auto deadline = SteadyClock::now() + kDeadline;
  while (!fs::exists(node.Path() / "status") && SteadyClock::now() < deadline) poll(nullptr, 0, 20);
  EXPECT_EQ("0\n", node.Read("status"));
  std::vector<std::string> thought = node.Lines("DRIFT.DAT");
  ASSERT_EQ(3u, thought.size());
  EXPECT_EQ("From the package", thought[1]);
  EXPECT_EQ("installed in a scratch root", thought[2]);
}

}  // namespace

}  // namespace lintel
