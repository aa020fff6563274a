// SPDX-License-Identifier: MIT
// The sysop's reference pages against what they describe: README's list of differences
// from the design and its copy in driftdoor(1), and the error and location numbers the
// door can write to LINTEL.ERR against the tables of docs/troubleshooting.md and the
// manual page.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "dropfiles/families.h"
#include "e2e/e2e_support.h"
#include "framework/session_end.h"
#include "support/drop_file_lines.h"

namespace lintel {

namespace {

using namespace e2e;

const fs::path kSource = DRIFT_SOURCE_DIR;

std::string ReadSource(const fs::path& relative) {
  std::ifstream in(kSource / relative, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string CollapsedBlanks(const std::string& text) {
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// A README paragraph as a reader sees it: no code marks, links as their text.
std::string MarkdownShown(std::string text) {
  text = std::regex_replace(text, std::regex("\\[([^\\]]+)\\]\\([^)]+\\)"), "$1");
  text = std::regex_replace(text, std::regex("`([^`]+)`"), "$1");
  text = std::regex_replace(text, std::regex("\\*([^*\\s][^*]*)\\*"), "$1");
  return CollapsedBlanks(text);
}

// The manual page as man shows it, without hyphenation, on one long line per paragraph.
std::string ManualShown(const std::string& page) {
  std::string command = "groff -man -Tutf8 -rHY=0 -rLL=5000n -P-cbou " +
                        ShellQuoted((kSource / "docs/man" / page).string()) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string shown;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) shown.append(buffer, got);
  pclose(pipe);
  return CollapsedBlanks(shown);
}

TEST(ReferenceDocs, ReadmeDifferencesAreMirroredInDriftdoorManual) {
  if (!HaveProgram("groff")) GTEST_SKIP() << "groff is not installed";
  const std::string readme = ReadSource("README.md");
  size_t start = readme.find("## Where the door differs from its design");
  ASSERT_NE(std::string::npos, start);
  size_t end = readme.find("\n## ", start + 3);
  std::istringstream section(readme.substr(start, end - start));
  const std::string manual = ManualShown("driftdoor.1");
  ASSERT_NE(std::string::npos, manual.find("DIFFERENCES FROM THE DESIGN"));
  // Every bullet and every group heading of README, word for word, in the manual.
  std::vector<std::string> items;
  for (std::string line; std::getline(section, line);) {
    if (line.starts_with("- ")) {
      items.push_back(line.substr(2));
    } else if (line.starts_with("  ") && !items.empty()) {
      items.back() += " " + line;
    } else if (line.ends_with(":")) {
      items.push_back(line.substr(0, line.size() - 1));
    }
  }
  ASSERT_GT(items.size(), 10u);
  for (const std::string& item : items)
    EXPECT_NE(std::string::npos, manual.find(MarkdownShown(item))) << item;
}

TEST(ReferenceDocs, EveryErrorNumberAndFamilyLocationHasItsRow) {
  const std::string page = ReadSource("docs/troubleshooting.md");
  const std::string manual = ReadSource("docs/man/driftdoor.1");
  for (int number = 0; number < 256; ++number) {
    std::string text = ErrorText(number);
    if (text == "Undefined error") continue;
    std::string row = "| " + std::to_string(number) + " | " + text + " |";
    EXPECT_NE(std::string::npos, page.find(row)) << row;
    std::string entry = ".B " + std::to_string(number) + "\n\"" + text + "\"";
    EXPECT_NE(std::string::npos, manual.find(entry)) << entry;
  }
  for (const DropFileFamily& family : DropFileFamilies()) {
    std::string location = std::to_string(family.location);
    std::string named = std::string(family.name) + (family.nameWithin > 0 ? "x.DEF " : " ") + location;
    bool listed =
        page.find("| " + location + " |") != std::string::npos || page.find(named) != std::string::npos;
    EXPECT_TRUE(listed) << family.name << " at " << location;
    listed =
        manual.find("\n" + location + "\n") != std::string::npos || manual.find(named) != std::string::npos;
    EXPECT_TRUE(listed) << family.name << " at " << location << " in driftdoor(1)";
  }
}

// The report the troubleshooting page shows is the one driftdoor --check prints: the
// same items in the same order, for a node like the page's.
TEST(ReferenceDocs, TroubleshootingShowsTheCheckReportAsPrinted) {
  const std::string page = ReadSource("docs/troubleshooting.md");
  size_t start = page.find("```\nnode configuration: ");
  ASSERT_NE(std::string::npos, start);
  std::istringstream shown(page.substr(start + 4, page.find("```", start + 4) - start - 4));
  NodeFolder node;
  fs::create_directories(node.Path() / "node1");
  node.Write("node1/DOOR.SYS", CrLf(JoeCallerDoorSys(1, 1)));
  node.WriteNodeConfig((node.Path() / "node%PCBNODE%" / "DOOR.SYS").string());
  std::string command = "cd " + ShellQuoted(node.Path().string()) +
                        " && env -u LINTEL_CONSOLE -u LINTEL_CHARSET -u LINTEL_TELNET PCBNODE=1 " +
                        ShellQuoted(DRIFTDOOR_PATH) + " --check DRIFT10.CFG /FD";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string printed;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) printed.append(buffer, got);
  int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
  std::istringstream report(printed);
  std::string pageLine, reportLine;
  while (std::getline(shown, pageLine)) {
    ASSERT_TRUE(std::getline(report, reportLine)) << "the page shows more: " << pageLine;
    EXPECT_EQ(pageLine.substr(0, pageLine.find(": ")), reportLine.substr(0, reportLine.find(": ")))
        << printed;
  }
  EXPECT_FALSE(std::getline(report, reportLine)) << "the page shows less: " << reportLine;
  // Lines whose value the page gives as the program words them.
  for (const char* line :
       {"caller's line: the standard streams (the caller on standard input and output), code page 437",
        "sysop's console: none (LINTEL_CONSOLE is not set; driftwatch still reaches the node)"})
    EXPECT_NE(std::string::npos, printed.find(line)) << printed;
}

}  // namespace

}  // namespace lintel
