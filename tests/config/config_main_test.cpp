// SPDX-License-Identifier: MIT
#include "config/config_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace lintel {

namespace {

namespace fs = std::filesystem;
using FileMap = std::map<std::string, std::string>;

class ConfigMainTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/driftcfg_main_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(name));
    root_ = name;
  }
  void TearDown() override { fs::remove_all(root_); }

  int Run(const std::string& script, bool screenControl = false) {
    std::istringstream in(script);
    out_.str("");
    err_.str("");
    ConfigOptions options;
    options.screenControl = screenControl;
    options.echoAnswers = true;
    options.baseDirectory = root_;
    options.environment = [](std::string_view) { return std::nullopt; };
    return ConfigMain(in, out_, err_, options);
  }
  // Every file under the directory, by relative name.
  FileMap Files() {
    FileMap files;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      files[fs::relative(entry.path(), root_).string()] = content.str();
    }
    return files;
  }

  std::string root_;
  std::ostringstream out_, err_;
};

// Scripts as a sysop or a script would answer, and the files they leave.
TEST_F(ConfigMainTest, AnswerScriptsLeaveTheirFiles) {
  struct Case {
    const char* name;
    const char* script;
    FileMap files;
    int status;
    const char* error;  // part of the message on standard error, "" for none
  };
  // A script answers in order: file name, data file type, BBS name, sysop's first and last name,
  // then Y or N. The last four texts become the four lines of the file. In the code page case é is
  // stored as 82 hex and the euro sign, which has no code there, as "?". The expected "\xA4" ends
  // its literal before "ez" because the escape would otherwise take the "e" as a hex digit. The
  // missing directory case maps to a path at the root of the file system, outside root_, so it
  // counts on /NOWHERE not existing.
  const Case kCases[] = {
      {"enter alone gives the default name",
       "\nSFDOORS.DAT\nQuillon SUPPORT BBS\nMILO\nTREMAINE\nN\n",
       {{"DRIFT10.CFG", "SFDOORS.DAT\r\nQuillon SUPPORT BBS\r\nMILO\r\nTREMAINE\r\n"}},
       kExitDone,
       ""},
      {"answers kept exactly, blanks around dropped",
       "  node1.cfg  \nc:\\pcb\\%PCBNODE%\\door.sys\n  Harbor  Light  \n\t Milo \n\"  Tremaine  \"\nn\n",
       {{"node1.cfg", "c:\\pcb\\%PCBNODE%\\door.sys\r\nHarbor  Light\r\nMilo\r\n  Tremaine  \r\n"}},
       kExitDone,
       ""},
      {"empty answers are empty lines", "A.CFG\n\n\n\n\nn\n", {{"A.CFG", "\r\n\r\n\r\n\r\n"}}, kExitDone, ""},
      {"texts stored in code page 437, paths as typed",
       "caf\u00e9.cfg\n/bbs/caf\u00e9/DOOR.SYS\nCaf\u00e9 \u20ac BBS\nJos\u00e9\n\"N\u00fa\u00f1ez, "
       "Jr\"\nn\n",
       {{"caf\u00e9.cfg",
         "/bbs/caf\u00e9/DOOR.SYS\r\nCaf\x82 ? BBS\r\nJos\x82\r\nN\xA3\xA4"
         "ez, Jr\r\n"}},
       kExitDone,
       ""},
      {"a comma is asked again, quoted it is kept",
       "A.CFG\nDOOR.SYS\nMilo, Inc\n\"Milo, Inc\"\nM\nT\nn\n",
       {{"A.CFG", "DOOR.SYS\r\nMilo, Inc\r\nM\r\nT\r\n"}},
       kExitDone,
       ""},
      {"Y repeats for a second node",
       "ONE.CFG\nA\nB\nC\nD\ny\nTWO.CFG\nE\nF\nG\nH\nN\n",
       {{"ONE.CFG", "A\r\nB\r\nC\r\nD\r\n"}, {"TWO.CFG", "E\r\nF\r\nG\r\nH\r\n"}},
       kExitDone,
       ""},
      {"the same name twice keeps the second node",
       "ONE.CFG\nA\nB\nC\nD\nY\none.cfg\nE\nF\nG\nH\nN\n",
       {{"ONE.CFG", "E\r\nF\r\nG\r\nH\r\n"}},
       kExitDone,
       ""},
      {"only Y or N ends the question",
       "A.CFG\nA\nB\nC\nD\nyes\n\nno\n\" n \"\n",
       {{"A.CFG", "A\r\nB\r\nC\r\nD\r\n"}},
       kExitDone,
       ""},
      {"CR line ends from a script",
       "A.CFG\r\nA\r\nB\rC\rD\r\nn\r\n",
       {{"A.CFG", "A\r\nB\r\nC\r\nD\r\n"}},
       kExitDone,
       ""},
      {"input ends at the Y/N question",
       "A.CFG\nA\nB\nC\nD\n",
       {{"A.CFG", "A\r\nB\r\nC\r\nD\r\n"}},
       kExitDone,
       ""},
      {"Y writes the first file whole before asking again",
       "A.CFG\nA\nB\nC\nD\nY\n",
       {{"A.CFG", "A\r\nB\r\nC\r\nD\r\n"}},
       kExitDone,
       ""},
      {"input ends before any name", "", {}, kExitDone, ""},
      {"input ends inside a node",
       "A.CFG\nSFDOORS.DAT\nHarbor",
       {{"A.CFG", "SFDOORS.DAT\r\nHarbor\r\n"}},
       kExitInputEnded,
       "\"A.CFG\" was complete: 2 of 4 lines written"},
      {"input ends right after the name", "A.CFG\n", {{"A.CFG", ""}}, kExitInputEnded, "0 of 4 lines"},
      {"a missing directory stops the run",
       "C:\\NOWHERE\\DRIFT10.CFG\nA\n",
       {},
       kExitFileError,
       "driftcfg: cannot create \"C:\\NOWHERE\\DRIFT10.CFG\" (as /NOWHERE/DRIFT10.CFG): No such file"},
      {"a failure on the second node keeps the first",
       "A.CFG\nA\nB\nC\nD\nY\nmissing/B.CFG\n",
       {{"A.CFG", "A\r\nB\r\nC\r\nD\r\n"}},
       kExitFileError,
       "cannot create \"missing/B.CFG\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty directory; a file left by the one before would show up in
    // Files and could also be matched by name.
    fs::remove_all(root_);
    fs::create_directory(root_);
    EXPECT_EQ(c.status, Run(c.script));
    // Comparing whole maps also catches a file too many, such as a second one in another spelling.
    EXPECT_EQ(c.files, Files());
    // A case without an error text demands that nothing at all was written to standard error, not
    // just that no known message appears.
    if (*c.error == '\0')
      EXPECT_EQ("", err_.str());
    else
      EXPECT_NE(std::string::npos, err_.str().find(c.error)) << err_.str();
  }
}

TEST_F(ConfigMainTest, NamesMatchExistingFilesAndDirectoriesInAnyCase) {
  fs::create_directories(root_ + "/Doors/Drift");
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // Run opens the file.
  std::ofstream(root_ + "/Doors/Drift/drift10.cfg") << "old\r\n";
  EXPECT_EQ(kExitDone, Run("DOORS\\DRIFT\\DRIFT10.CFG\nGTUSER.BBS\nB\nF\nL\nN\n"));
  // One entry under the old spelling proves that the existing file was reused and its content
  // replaced. The message checked below still gives the name as it was typed.
  EXPECT_EQ((FileMap{{"Doors/Drift/drift10.cfg", "GTUSER.BBS\r\nB\r\nF\r\nL\r\n"}}), Files());
  EXPECT_NE(std::string::npos,
            out_.str().find("Saving Your Configuration File as DOORS\\DRIFT\\DRIFT10.CFG\n"));
}

// What the sysop typed is echoed as it was stored: code page 437 shown as UTF-8.
TEST_F(ConfigMainTest, EchoShowsTextsAsStored) {
  // The euro sign shows what is echoed: it comes back as "?", the stored form, while é survives
  // the way into the code page and back.
  EXPECT_EQ(kExitDone, Run("\n\u00c9T\u00c9.DAT\nCaf\u00e9 \u20ac BBS\nJos\u00e9\nL\nn\n"));
  std::string out = out_.str();
  EXPECT_NE(std::string::npos, out.find("ENTER DATA FILE TYPE FOR THIS NODE ? \u00c9T\u00c9.DAT\n")) << out;
  EXPECT_NE(std::string::npos, out.find("ENTER YOUR BBS NAME ? Caf\u00e9 ? BBS\n")) << out;
  EXPECT_NE(std::string::npos, out.find("ENTER THE SYSOP'S FIRST NAME ? Jos\u00e9\n")) << out;
}

// The whole plain transcript: every text of the screens, in order, with the answers.
TEST_F(ConfigMainTest, PlainTranscriptShowsEveryText) {
  // The script takes the default name, gives one answer with a bare comma and one wrong answer to
  // the Y/N question, so that the "Redo from start" and "ANSWER MUST BE" texts appear too. The
  // empty first answer is echoed as nothing, which leaves the blank before its line end.
  const char* const kTranscript =
      "\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
      "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
      "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2557\n"
      "\u2551 DRIFTLETTER * VERSION 1.00 FOR SPITFIRE\u2551\n"
      "\u2551   Written by the Driftletter authors   \u2551\n"
      "\u2551      Free for every node and sysop     \u2551\n"
      "\u2551     -= Configuration Utility =-        \u2551\n"
      "\u255A\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
      "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
      "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u255D\n"
      "DEFAULT = DRIFT10.CFG\n"
      "Enter data file name [ENTER=DEFAULT] ? \n"
      "EXAMPLE: SFDOORS.DAT\n"
      "ENTER DATA FILE TYPE FOR THIS NODE ? SFDOORS.DAT\n"
      "EXAMPLE: Quillon SUPPORT BBS\n"
      "ENTER YOUR BBS NAME ? Harbor, Light\n"
      "Redo from start\n"
      "ENTER YOUR BBS NAME ? Harbor Light\n"
      "EXAMPLE: MILO\n"
      "ENTER THE SYSOP'S FIRST NAME ? Milo\n"
      "EXAMPLE: TREMAINE\n"
      "ENTER THE SYSOP'S LAST NAME ? Tremaine\n"
      "\n"
      "Saving Your Configuration File as DRIFT10.CFG\n"
      "[Y/N] \n"
      "Would you like to create a configurations file(s) For Other Nodes?\n"
      "(For more information see DRIFT.DOC) x\n"
      "ANSWER MUST BE [ Y OR N ]\n"
      "[Y/N] \n"
      "Would you like to create a configurations file(s) For Other Nodes?\n"
      "(For more information see DRIFT.DOC) n\n";
  EXPECT_EQ(kExitDone, Run("\nSFDOORS.DAT\nHarbor, Light\nHarbor Light\nMilo\nTremaine\nx\nn\n"));
  std::string out = out_.str();
  // More output than the transcript must follow, as the closing frame comes after it. That frame
  // is looked for on its own below.
  ASSERT_GT(out.size(), std::string(kTranscript).size());
  EXPECT_EQ(kTranscript, out.substr(0, std::string(kTranscript).size()));
  EXPECT_NE(std::string::npos, out.find("\u2551Thank Your For Using Driftletter V 1.00!\u2551\n"));
  // Screen control is off by default in Run, so not one escape sequence may appear.
  EXPECT_EQ(std::string::npos, out.find('\x1b'));
}

// size() counts bytes, so this also holds the frames to one byte per column. In UTF-8 a box
// character takes three bytes, and a border of 42 would measure 126.
TEST(ConfigFrames, AreFortyTwoColumnsWide) {
  for (const char* line : kTitleFrame) EXPECT_EQ(42u, std::string(line).size()) << line;
  for (const char* line : kClosingFrame) EXPECT_EQ(42u, std::string(line).size()) << line;
}

}  // namespace

}  // namespace lintel
