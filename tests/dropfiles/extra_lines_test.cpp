// SPDX-License-Identifier: MIT
// What every family with a writer keeps beyond its table: the lines after the last one it
// knows, put back as read and at their line numbers, and a byte-order mark before line 1.
#include <gtest/gtest.h>

#include "dropfiles/callinfo_bbs.h"
#include "dropfiles/door32_sys.h"
#include "dropfiles/door_sys.h"
#include "dropfiles/dorinfo.h"
#include "dropfiles/sfdoors_dat.h"
#include "dropfiles/text_rules.h"
#include "dropfiles/tribbs_sys.h"
#include "dropfiles/userinfo_dat.h"
#include "text_drop_fixture.h"

namespace lintel {

namespace {

struct Family {
  const char* path;
  int tableLines;
  void (*reader)();
  void (*writer)();
};
const Family kFamilies[] = {
    {"C:\\BBS\\DOOR.SYS", 52, ReadDoorSys, WriteDoorSys},
    {"C:\\BBS\\USERINFO.DAT", 19, ReadUserinfoDat, WriteUserinfoDat},
    {"C:\\RA\\DORINFO1.DEF", 13, ReadDorinfo, WriteDorinfo},
    {"C:\\WC\\CALLINFO.BBS", 36, ReadCallinfoBbs, WriteCallinfoBbs},
    {"C:\\SF\\SFDOORS.DAT", 33, ReadSfdoorsDat, WriteSfdoorsDat},
    {"C:\\TRI\\TRIBBS.SYS", 18, ReadTribbsSys, WriteTribbsSys},
    {"/BBS/NODE1/DOOR32.SYS", 11, ReadDoor32Sys, WriteDoor32Sys},
};

// Blanks, an empty line, a tab and code page 437 all go back byte for byte.
const std::vector<std::string> kExtras = {"  Alias With Blanks  ", "", "\tCaf\x82\t", "last extra"};

// A table of made-up values whose last line is empty: DORINFOx.DEF and SFDOORS.DAT write
// that line only when needed, which extra lines make it.
std::vector<std::string> TableLines(int count) {
  std::vector<std::string> lines;
  for (int n = 1; n < count; ++n) lines.push_back("value " + std::to_string(n));
  lines.push_back("");
  return lines;
}

int CountLines(const std::string& content) {
  int count = 0;
  for (size_t at = content.find("\r\n"); at != std::string::npos; at = content.find("\r\n", at + 2)) ++count;
  return count;
}

class ExtraLinesTest : public TextDropTest {
 protected:
  // The family's reader, then its writer, on this file; what the writer left.
  std::string RoundTrip(const Family& family, const std::string& content) {
    ResetAllState();
    files_.Put(family.path, content);
    Caller.DropFilePath = family.path;
    family.reader();
    SetSessionMinutes(30, 15);
    family.writer();
    return files_.Get(family.path);
  }
};

}  // namespace

TEST_F(ExtraLinesTest, EveryWriterPutsBackTheLinesPastItsTableAndTheByteOrderMark) {
  for (const Family& family : kFamilies) {
    for (const char* lineEnd : {"\r\n", "\n"}) {
      for (bool mark : {false, true}) {
        SCOPED_TRACE(std::string(family.path) + (lineEnd[0] == '\r' ? " CR LF" : " LF") +
                     (mark ? " BOM" : ""));
        std::vector<std::string> lines = TableLines(family.tableLines);
        std::string plain, extended;
        for (const std::string& l : lines) plain += l + lineEnd;
        extended = plain;
        for (const std::string& l : kExtras) extended += l + lineEnd;
        const std::string start(mark ? kByteOrderMark : "");

        std::string known = RoundTrip(family, plain);
        ASSERT_LE(CountLines(known), family.tableLines);
        // The writer's own lines, with the empty last one it may leave out, then the extras.
        while (CountLines(known) < family.tableLines) known += "\r\n";
        EXPECT_EQ(start + known + CrLfLines(kExtras), RoundTrip(family, start + extended));
        EXPECT_EQ(mark, Caller.DropExtras.byteOrderMark);
      }
    }
  }
}

TEST_F(ExtraLinesTest, ReaderKeepsAtMostTheBoundAndTheRestOfAHugeFileIsNotRead) {
  std::string content = "one\r\ntwo\r\n";
  for (int n = 1; n <= kMaxExtraLines + 40; ++n) content += "extra " + std::to_string(n) + "\r\n";
  files_.Put("C:\\BBS\\DROP.TXT", content);
  DropFileExtras extras;
  LineTable table = ReadLineTable("C:\\BBS\\DROP.TXT", 2, LineTrim::kBoth, &extras);
  EXPECT_EQ("two", table[2]);
  ASSERT_EQ(static_cast<size_t>(kMaxExtraLines), extras.lines.size());
  EXPECT_EQ("extra 1", extras.lines.front());
  EXPECT_EQ("extra " + std::to_string(kMaxExtraLines), extras.lines.back());

  // A file no longer than the table has none; a failed read leaves what was kept.
  ReadLineTable("C:\\BBS\\DROP.TXT", 1000, LineTrim::kBoth, &extras);
  EXPECT_TRUE(extras.lines.empty());
  extras.lines = {"kept"};
  EXPECT_TRUE(FailureOf([&] { ReadLineTable("C:\\BBS\\NONE.TXT", 2, LineTrim::kBoth, &extras); }));
  EXPECT_EQ(std::vector<std::string>{"kept"}, extras.lines);
}

}  // namespace lintel
