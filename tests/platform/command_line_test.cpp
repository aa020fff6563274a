// SPDX-License-Identifier: MIT
// The command line's one parse: the node file, the switches wherever they stand and in
// any case, the usage and version requests that touch nothing, and --check.
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace lintel {

namespace {

using Request = CommandLine::Request;

TEST(CommandLine, ParsesTheFileAndSwitchesOnce) {
  struct Case {
    const char* given;
    const char* configFile;
    bool local, useFossil, standardStreams;
  } cases[] = {
      {"", "", false, false, false},
      {"   ", "", false, false, false},
      {"drift1.cfg /fd", "DRIFT1.CFG", false, true, true},
      {"  drift1.cfg   /FD", "DRIFT1.CFG", false, true, true},
      {"DRIFT1.CFG/FD", "DRIFT1.CFG/FD", false, true, true},
      {"LOCAL", "LOCAL", true, false, false},
      {"drift1.cfg Local /fd", "DRIFT1.CFG", true, true, false},  // a local run never takes the streams
      {"localnode.cfg", "LOCALNODE.CFG", true, false, false},     // LOCAL anywhere, as BBS packages relied on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    CommandLine parsed = ParseCommandLine(c.given);
    EXPECT_EQ(Request::kRun, parsed.request);
    EXPECT_EQ(c.given, parsed.given);
    EXPECT_EQ(c.configFile, parsed.configFile);
    EXPECT_EQ(c.local, parsed.local);
    EXPECT_EQ(c.useFossil, parsed.useFossil);
    EXPECT_EQ(c.standardStreams, parsed.CallerOnStandardStreams());
  }
}

TEST(CommandLine, UsageAndVersionOnlyAsTheOneArgument) {
  const char* help[] = {"driftdoor", "--help"};
  const char* shortHelp[] = {"driftdoor", "-?"};
  const char* version[] = {"driftdoor", "--version"};
  const char* more[] = {"driftdoor", "--help", "DRIFT1.CFG"};
  const char* none[] = {"driftdoor"};
  EXPECT_EQ(Request::kHelp, ParseCommandLine(2, help).request);
  EXPECT_EQ(Request::kHelp, ParseCommandLine(2, shortHelp).request);
  EXPECT_EQ(Request::kHelp, ParseCommandLine("-h").request);
  EXPECT_EQ(Request::kVersion, ParseCommandLine(2, version).request);
  // With more after it, "--help" begins the long form, where the rest is out of place.
  CommandLine session = ParseCommandLine(3, more);
  EXPECT_EQ(Request::kUsageError, session.request);
  EXPECT_EQ("--help DRIFT1.CFG", session.given);
  EXPECT_EQ("unexpected argument \"DRIFT1.CFG\"", session.usageError);
  EXPECT_EQ("", ParseCommandLine(1, none).given);
}

TEST(CommandLine, CheckTakesTheLineAfterIt) {
  const char* check[] = {"driftdoor", "--check", "drift1.cfg", "/fd"};
  CommandLine parsed = ParseCommandLine(4, check);
  EXPECT_EQ(Request::kCheck, parsed.request);
  EXPECT_EQ("drift1.cfg /fd", parsed.given);
  EXPECT_EQ("DRIFT1.CFG", parsed.configFile);
  EXPECT_TRUE(parsed.CallerOnStandardStreams());
  EXPECT_EQ(Request::kRun, ParseCommandLine("--check DRIFT1.CFG").request);  // only as main's first argument
}

}  // namespace

}  // namespace lintel
