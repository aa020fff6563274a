// SPDX-License-Identifier: MIT
#include "dropfiles/chain_txt.h"

#include <gtest/gtest.h>

#include "text_drop_fixture.h"

namespace lintel {

namespace {
// Reads CHAIN.TXT into the shared Caller record and checks the conversions on the way: seconds to
// minutes, a time of day from a count of seconds, and the speed field. This kind of drop file is
// input only, so there is no write test; the first test instead checks that reading leaves the
// bytes alone. Missing lines are tolerated, a missing file is not.
const char kPath[] = "/bbs/temp1/chain.txt";

std::vector<std::string> Chain() {
  return {"12",         "joe",       "Joe Caller",   "",           "25",      "M",    "1234.50",
          "12/20/93",   "80",        "25",           "50",         "0",       "0",    "1",
          "1",          "3599.00",   "/bbs/gfiles/", "/bbs/data/", "log.txt", "2400", "1",
          "Harbor BBS", "Sam Sysop", "37800",        "0",          "0",       "0",    "0",
          "0"};
}
}  // namespace

using ChainTxtTest = TextDropTest;

TEST_F(ChainTxtTest, ReadsTheLinesItUsesAndLeavesTheFileAsItWas) {
  // Bare LF line ends would show up as a change if the file were rewritten with CR LF.
  PutLines(kPath, Chain(), "\n");
  const std::string before = files_.Get(kPath);
  ReadChainTxt();
  EXPECT_EQ(DropFileKind::kChainTxt, Caller.DropFileKind);
  EXPECT_EQ("Joe Caller", Caller.UserFullName);
  EXPECT_EQ("12/20/93", Caller.LastCallDate);
  EXPECT_EQ(50, Caller.SecurityLevel);
  EXPECT_EQ(-1, Caller.ColourOn);
  EXPECT_EQ(59, Caller.TimeLeftAtStart);
  EXPECT_EQ("2400", Caller.ConnectSpeed);
  EXPECT_EQ(1, Caller.ComPort);
  EXPECT_EQ(1, Caller.NodeNumber);
  EXPECT_EQ(-1, Caller.LocalDisplayOn);
  EXPECT_EQ("10:30", Caller.LogonTimeText);  // line 24: 37800 seconds since midnight
  EXPECT_EQ(630, Caller.LogonMinutes);
  EXPECT_EQ(before, files_.Get(kPath));
}

TEST_F(ChainTxtTest, SpeedColourSecondsAndLogonTime) {
  struct Case {
    const char* line14;
    const char* line16;
    const char* line20;
    const char* line24;
    int16_t colour;
    int16_t minutes;
    const char* speed;
    const char* logon;
  };
  // Seconds are cut to minutes, so 59 gives 0 and 119 gives 1, while 99999999 is held at 32767. A
  // logon time counts from 0 to 86399; -5, 86400 and an empty line fall back to the clock's 10:31.
  // KB means a local session only in capitals, even with digits after it.
  for (const Case& c : {Case{"0", "3600", "KB", "", 0, 60, "LOCAL", "10:31"},
                        Case{"01", "59", "14400", "86399", -1, 0, "14400", "23:59"},
                        Case{"", "99999999", "kb", "-5", 0, 32767, "kb", "10:31"},
                        Case{"0", "119", "KB2400", "86400", 0, 1, "LOCAL", "10:31"}}) {
    SCOPED_TRACE(c.line16);
    ResetAllState();
    std::vector<std::string> lines = Chain();
    lines[14 - 1] = c.line14;
    lines[16 - 1] = c.line16;
    lines[20 - 1] = c.line20;
    lines[24 - 1] = c.line24;
    PutLines(kPath, lines);
    ReadChainTxt();
    EXPECT_EQ(c.colour, Caller.ColourOn);
    EXPECT_EQ(c.minutes, Caller.TimeLeftAtStart);
    EXPECT_EQ(c.speed, Caller.ConnectSpeed);
    EXPECT_EQ(c.logon, Caller.LogonTimeText);
  }
}

TEST_F(ChainTxtTest, ShortFileAndMissingFile) {
  PutLines(kPath, {"12", "joe", "Joe Caller"});
  ReadChainTxt();
  EXPECT_EQ("Joe Caller", Caller.UserFullName);
  // Lines past the end of the file act as empty ones, giving 0 for numbers and "" for texts
  // without an error.
  EXPECT_EQ(0, Caller.TimeLeftAtStart);
  EXPECT_EQ("", Caller.ConnectSpeed);
  // Clears the values just read, so the missing file is tried from a fresh state.
  ResetAllState();
  ExpectMissingFileFails(ReadChainTxt, "/bbs/temp2/chain.txt", 130);
}

}  // namespace lintel
