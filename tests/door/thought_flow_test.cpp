// SPDX-License-Identifier: MIT
// Whole local sessions of the thought door on the fake platform.
#include <gtest/gtest.h>

#include "support/session_fixture.h"

namespace lintel {

namespace {

// Runs the door from command line to exit on a fake clock, keyboard, line and file set, then
// judges it by DRIFT.DAT, the error log and the screen. Input is queued with its arrival time
// before RunDoor is called, and time limits pass on the fake clock. The thought file holds three
// lines: the author, then two lines of text. A session that takes no thought must leave it byte
// for byte as it was.
const std::string kOldThought = CrLfLines({"Jane Doe", "Old line one", "Old line two"});

class ThoughtFlowTest : public SessionTest {
 protected:
  ThoughtFlowTest() { files.Put("DRIFT.DAT", kOldThought); }
  void TypeAt(int64_t atMs, const std::string& text) { keyboard.Type(atMs, text); }
};

// One key typed at the question, with whether it leads to a new thought.
struct AnswerCase {
  const char* key;
  bool takesThought;
  const char* name;  // of the test case
};
// What gtest and ctest show of a case, the same on every run.
void PrintTo(const AnswerCase& answer, std::ostream* out) { *out << answer.name; }

class AnswerTest : public ThoughtFlowTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, DecidesWhetherToTakeAThought) {
  // Watches are set before the run because they look for text during the session, while
  // ScreenShows is asked about the screen afterwards.
  screenWatch.Watch("Just A Thought From Jane Doe!");
  screenWatch.Watch("Do You Want To leave A Thought [Y/N]");
  TypeAt(1000, GetParam().key);
  // Queued for refusals too: if the door wrongly went on, these lines would end up in DRIFT.DAT
  // and fail the comparison.
  TypeAt(2000, "Hello there\r");
  TypeAt(3000, "Second line\r");
  EXPECT_EQ(0, RunDoor("LOCAL"));
  EXPECT_EQ(GetParam().takesThought ? CrLfLines({"SysOp", "Hello there", "Second line"}) : kOldThought,
            files.Get("DRIFT.DAT"));
  EXPECT_TRUE(screenWatch.Saw("Just A Thought From Jane Doe!"));
  EXPECT_TRUE(screenWatch.Saw("Do You Want To leave A Thought [Y/N]"));
  EXPECT_TRUE(ScreenShows("Returning you to DOS"));
}

// Just N, n and Enter refuse; another key such as x or 5 counts as yes. The last argument builds
// the test names, which gtest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, AnswerTest,
                         ::testing::Values(AnswerCase{"Y", true, "UpperY"}, AnswerCase{"y", true, "LowerY"},
                                           AnswerCase{"N", false, "UpperN"}, AnswerCase{"n", false, "LowerN"},
                                           AnswerCase{"\r", false, "Enter"}, AnswerCase{"x", true, "Letter"},
                                           AnswerCase{"5", true, "Digit"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThoughtFlowTest, TimeoutsTakeAThoughtOfMinusOnes) {
  EXPECT_EQ(0, RunDoor("LOCAL"));
  EXPECT_EQ(CrLfLines({"SysOp", "-1", "-1"}), files.Get("DRIFT.DAT"));
  // Three 75-second limits, each given up once more than 75 seconds have passed.
  EXPECT_GE(Now(), 3 * 76 * 1000 - 3000);
  // The lower bound is 228,000 - 3,000 = 225,000 ms, three times 75 seconds. The upper bound of
  // 304,000 ms leaves no room for a fourth limit.
  EXPECT_LT(Now(), 4 * 76 * 1000);
}

TEST_F(ThoughtFlowTest, LineOneEndsByItselfAtFortyCharacters) {
  TypeAt(1000, "y");
  // The first 40 letters fill line one, which ends without Enter. The other five are not lost:
  // they start line two, and the single Enter ends that.
  TypeAt(2000, std::string(45, 'a') + "\r");
  EXPECT_EQ(0, RunDoor("LOCAL"));
  EXPECT_EQ(CrLfLines({"SysOp", std::string(40, 'a'), "aaaaa"}), files.Get("DRIFT.DAT"));
}

TEST_F(ThoughtFlowTest, EmptyLinesStoreTheDefaults) {
  TypeAt(1000, "Y");
  TypeAt(2000, "\r\r");
  EXPECT_EQ(0, RunDoor("LOCAL"));
  EXPECT_EQ(CrLfLines({"SysOp", "Why not leave a thought today!", "=============================="}),
            files.Get("DRIFT.DAT"));
}

std::string Words(int count) {
  std::string text;
  // Starting at 100 keeps each word at eight characters with its blank, so 30 words give 30 * 8 +
  // 3 = 243 characters and 400 give 3,203.
  for (int i = 0; i < count; ++i) text += "word" + std::to_string(100 + i) + " ";
  return text + "end";
}

TEST_F(ThoughtFlowTest, LongSecondLineWrapsOnScreenAndIsStoredAsOneLine) {
  for (int words : {30, 400}) {  // 400 words would wrap more than 20 screen lines
    SCOPED_TRACE(words);
    files.Put("DRIFT.DAT", kOldThought);
    // Times are relative to Now because the first round has already moved the clock on.
    TypeAt(Now() + 1000, "Y");
    TypeAt(Now() + 2000, "first\r");
    TypeAt(Now() + 3000, Words(words) + "\r");
    EXPECT_EQ(0, RunDoor("LOCAL"));
    std::string stored = files.Get("DRIFT.DAT");
    // The 16 bytes around the kept text are "SysOp" and "first" with their line ends, 7 each, and
    // the final CR LF. For 400 words the kept length is taken from the file, so the next check
    // proves that what was stored is an unbroken beginning of the input.
    std::string kept = words == 30 ? Words(words) : Words(words).substr(0, stored.size() - 16);
    EXPECT_EQ(CrLfLines({"SysOp", "first", kept}), stored);
    // The bound is 21 rows of 80 columns, 1,680 characters, well below the 3,203 typed.
    EXPECT_LE(kept.size(), 21u * 80);
  }
}

// A caller on the line, from a CHAIN.TXT node (nothing written back).
void PutChainNode(FakeFiles& files) {
  files.Put("DRIFT10.CFG", CrLfLines({"/bbs/CHAIN.TXT", "Harbor BBS", "Sam", "Sysop"}));
  files.Put("/bbs/CHAIN.TXT",
            CrLfLines({"12",         "joe",       "Joe Caller",   "",           "25",      "M",    "1234.50",
                       "12/20/93",   "80",        "25",           "50",         "0",       "0",    "1",
                       "1",          "3599.00",   "/bbs/gfiles/", "/bbs/data/", "log.txt", "2400", "1",
                       "Harbor BBS", "Sam Sysop", "37800",        "0",          "0",       "0",    "0",
                       "0"}));
}

TEST_F(ThoughtFlowTest, OverlongStoredLinesAreShownCutToTheBound) {
  PutChainNode(files);
  const std::string huge(100 * 1000, 'z');
  files.Put("DRIFT.DAT", CrLfLines({std::string(5000, 'A'), "short", huge}));
  line.Arrive(100, "\x1b[1;1R");
  // Refusing the thought keeps the session from rewriting DRIFT.DAT, so the last check can expect
  // the full lengths.
  line.Arrive(5000, "n");
  EXPECT_EQ(0, RunDoor("DRIFT10.CFG /FD"));
  const std::string& sent = line.Sent();
  // The colour reset directly after 1,680 letters shows that the cut is exact; one more z would
  // break the match.
  EXPECT_NE(std::string::npos, sent.find("\x1b[1;34;40m" + huge.substr(0, 21 * 80) + "\x1b[0m"));
  EXPECT_NE(std::string::npos, sent.find("Just A Thought From " + std::string(21 * 80, 'A') + "!"));
  // The two cut lines take 3,360 bytes, which leaves room for the other texts but not for an uncut
  // line.
  EXPECT_LT(sent.size(), 8000u);
  EXPECT_EQ(CrLfLines({std::string(5000, 'A'), "short", huge}), files.Get("DRIFT.DAT"));  // left as it was
}

TEST_F(ThoughtFlowTest, QuestionJustBeforeMidnightStillTimesOut) {
  // A 75-second limit begun at 23:59:30 would end 45 seconds past midnight, where a count of
  // seconds since midnight has restarted at 0. A plain comparison with such a count would never
  // see the limit reached.
  SetTime(23, 59, 30);
  EXPECT_EQ(0, RunDoor("LOCAL"));
  EXPECT_EQ(CrLfLines({"SysOp", "-1", "-1"}), files.Get("DRIFT.DAT"));
  EXPECT_LT(Now(), 5 * 60 * 1000);
}

TEST_F(ThoughtFlowTest, MissingOrShortThoughtFileIsLoggedAtLocationZero) {
  struct Case {
    const char* name;
    bool present;
    std::string content;
    const char* logged;
  } cases[] = {
      {"missing", false, "", "Lintel: ERROR #  53  in Line 0  ON 12-21-1993 AT 10:31:0"},
      {"short", true, CrLfLines({"Jane", "only one line"}),
       "Lintel: ERROR #  62  in Line 0  ON 12-21-1993 AT 10:31:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh file set also drops the error log of the previous case, whose text would otherwise
    // come first.
    files = FakeFiles();
    // The name is put in another case than elsewhere, so the door must find it regardless of case.
    if (c.present) files.Put("Drift.dat", c.content);
    SetTime(10, 31, 0);
    EXPECT_EQ(0, RunDoor("LOCAL"));
    // rfind with position 0 matches only at the start, so it is 0 exactly when the log begins with
    // this text. The expected text stops before the last digit of the seconds, which may vary.
    EXPECT_EQ(0u, ErrorLog().rfind(c.logged, 0)) << ErrorLog();
    EXPECT_EQ("\r\n", ErrorLog().substr(ErrorLog().size() - 2));
    EXPECT_TRUE(ScreenShows("Aborting......."));
  }
}

TEST_F(ThoughtFlowTest, UnwritableErrorLogStillEndsTheProgram) {
  // With DRIFT.DAT gone the door has an error to log, and then the log itself can't be written.
  // The session must still end and not loop from one error into the next.
  files = FakeFiles();
  files.FailWrites("LINTEL.ERR", 70);
  EXPECT_EQ(0, RunDoor("LOCAL"));
  EXPECT_TRUE(ScreenShows("File not found"));
}

TEST_F(ThoughtFlowTest, MissingNodeConfigurationIsErrorFiftyThreeAtTen) {
  SetTime(10, 31, 3);
  EXPECT_EQ(0, RunDoor("DRIFT10.CFG"));
  // The session starts at 10:31:03, and 1.978 seconds later the clock reads 10:31:04.978, shown
  // without its fraction.
  EXPECT_EQ("Lintel: ERROR #  53  in Line 10  ON 12-21-1993 AT 10:31:04\r\n", ErrorLog());  // after 1.978 s
}

TEST_F(ThoughtFlowTest, ShortNodeConfigurationIsErrorSixtyTwoAtTen) {
  // Three lines where the reader needs a fourth, so the file runs out. This is error 62, not the
  // 53 of a file that isn't there.
  files.Put("DRIFT10.CFG", CrLfLines({"C:\\BBS\\DOOR.SYS", "Harbor BBS", "Sam"}));
  EXPECT_EQ(0, RunDoor("drift10.cfg /FD"));
  EXPECT_NE(std::string::npos, ErrorLog().find("ERROR #  62  in Line 10 "));
}

TEST_F(ThoughtFlowTest, ConfigurationErrorsStopWithTheirTexts) {
  EXPECT_EQ(0, RunDoor(""));
  EXPECT_TRUE(ScreenShows("No Configuration file has been specified!"));
  EXPECT_TRUE(ScreenShows("#"));
  // These two mistakes are explained on the screen and leave no entry in the error log.
  EXPECT_EQ("", ErrorLog());

  files.Put("DRIFT10.CFG", CrLfLines({"C:\\BBS\\NOTHING.TXT", "Harbor BBS", "Sam", "Sysop"}));
  EXPECT_EQ(0, RunDoor("DRIFT10.CFG"));
  EXPECT_TRUE(ScreenShows("Configuration error!  You must specify the path to one of the following:"));
  EXPECT_TRUE(ScreenShows("USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,"));
  EXPECT_TRUE(ScreenShows("DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS or TRIBBS.SYS"));
  EXPECT_EQ("", ErrorLog());
  // The kind of drop file is rejected before the serial line is touched.
  EXPECT_EQ(0, line.OpenCount());
}

}  // namespace

}  // namespace lintel
