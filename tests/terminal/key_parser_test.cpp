// SPDX-License-Identifier: MIT
#include "terminal/key_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lintel {

using namespace std::string_literals;

// Feeds terminal bytes to a KeyParser and checks which PC keys come out: a one-byte string for a
// character, or a NUL and a scan code for a special key. The key table and the erase byte test go
// through Parse, which feeds a whole input, lets the escape time run out and drains the queue. The
// other tests drive Feed, Expire and TakeKey themselves to check timing, split input and limits.
// The caller passes the time in milliseconds, so the tests need no sleeping.
#define ESC "\x1b"

namespace {

// Scan codes written out, not taken from pc_keys.h: this table checks the header too.
std::string Ext(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// Ext builds its two bytes from an initializer list, because a std::string made from a plain
// literal would end at the NUL. These constants must stand above kKeys, which copies them: such
// globals are initialized in the order they are defined.
const std::string kUp = Ext(0x48), kDown = Ext(0x50), kLeft = Ext(0x4B), kRight = Ext(0x4D);
const std::string kHome = Ext(0x47), kEnd = Ext(0x4F), kAltX = Ext(0x2D), kAltN = Ext(0x31);
const std::string kEnter = "\r", kBackspace = "\b", kEsc = "\x1b";
// F1 to F10 run from 0x3B to 0x44, but F11 and F12 sit apart, so F(12) is 0x85 + 12 - 11 = 0x86.
// Meant for n from 1 to 12.
std::string F(int n) { return Ext(n <= 10 ? 0x3A + n : 0x85 + n - 11); }

std::vector<std::string> Drain(KeyParser& parser) {
  // HasKey has to be asked first, since TakeKey on an empty queue returns an empty string and not
  // an error.
  std::vector<std::string> keys;
  while (parser.HasKey()) keys.push_back(parser.TakeKey());
  return keys;
}

// Feeds the bytes at once, then lets the escape time run out.
std::vector<std::string> Parse(const std::string& bytes, uint8_t eraseByte = 0x7F) {
  KeyParser parser(eraseByte);
  parser.Feed(bytes, 0);
  // Ends whatever is still open: without it a lone ESC or UTF-8 lead byte would stay pending and
  // be missing from the keys. The bytes came at 0, so this is the first moment at which the time
  // counts as run out.
  parser.Expire(kEscapeMilliseconds);
  // Once the time is up, nothing may wait any longer: a byte has either gone into a key or been
  // dropped.
  EXPECT_EQ(0u, parser.PendingBytes());
  return Drain(parser);
}

// One row of the key table. An empty keys list means that the input must yield nothing, as for the
// cursor report.
struct KeyCase {
  const char* name;
  // A std::string and not a char pointer, so that the ctrl-@ row can hold its NUL.
  std::string bytes;
  std::vector<std::string> keys;
};

// clang-format off
const KeyCase kKeys[] = {
    // Cursor keys.
    {"up",                               ESC "[A",              {kUp}},
    {"down",                             ESC "[B",              {kDown}},
    {"right",                            ESC "[C",              {kRight}},
    {"left",                             ESC "[D",              {kLeft}},
    {"up, application mode",             ESC "OA",              {kUp}},
    {"down, application mode",           ESC "OB",              {kDown}},
    {"right, application mode",          ESC "OC",              {kRight}},
    {"left, application mode",           ESC "OD",              {kLeft}},
    // Editing keys.
    {"home, xterm",                      ESC "[H",              {kHome}},
    {"home, application mode",           ESC "OH",              {kHome}},
    {"home, vt220 and linux",            ESC "[1~",             {kHome}},
    {"home, rxvt",                       ESC "[7~",             {kHome}},
    {"end, xterm",                       ESC "[F",              {kEnd}},
    {"end, vt220",                       ESC "[4~",             {kEnd}},
    {"delete",                           ESC "[3~",             {Ext(0x53)}},
    {"page down",                        ESC "[6~",             {Ext(0x51)}},
    // Function keys.
    {"f1, xterm",                        ESC "OP",              {F(1)}},
    {"f2, xterm",                        ESC "OQ",              {F(2)}},
    {"f3, xterm",                        ESC "OR",              {F(3)}},
    {"f4, xterm",                        ESC "OS",              {F(4)}},
    {"f1, vt220",                        ESC "[11~",            {F(1)}},
    {"f3, rxvt",                         ESC "[13~",            {F(3)}},
    {"f4, rxvt",                         ESC "[14~",            {F(4)}},
    {"f1, linux",                        ESC "[[A",             {F(1)}},
    {"f3, linux",                        ESC "[[C",             {F(3)}},
    {"f5, linux",                        ESC "[[E",             {F(5)}},
    {"f5",                               ESC "[15~",            {F(5)}},
    {"f6",                               ESC "[17~",            {F(6)}},
    {"f7",                               ESC "[18~",            {F(7)}},
    {"f8",                               ESC "[19~",            {F(8)}},
    {"f9",                               ESC "[20~",            {F(9)}},
    {"f10",                              ESC "[21~",            {F(10)}},
    {"f12",                              ESC "[24~",            {F(12)}},
    // Alt.
    {"alt-x, meta sends escape",         ESC "x",               {kAltX}},
    {"alt-n, meta sends escape",         ESC "n",               {kAltN}},
    {"alt-shift-x",                      ESC "X",               {kAltX}},
    {"alt-a",                            ESC "a",               {Ext(0x1E)}},
    {"alt-q",                            ESC "q",               {Ext(0x10)}},
    {"alt-m",                            ESC "m",               {Ext(0x32)}},
    {"alt-x, eighth bit",                "\xF8",                {kAltX}},
    {"alt-n, eighth bit, alone",         "\xEE",                {kAltN}},
    {"alt-n, eighth bit, then a letter", "\xEE" "q",            {kAltN, "q"}},
    // Esc, and sequences broken off, unknown or too long.
    {"esc alone",                        ESC,                   {kEsc}},
    {"esc esc",                          ESC ESC,               {kEsc, kEsc}},
    {"esc then a digit",                 ESC "1",               {kEsc, "1"}},
    {"esc then enter",                   ESC "\r",              {kEsc, kEnter}},
    {"alt-o: ESC O and nothing after",   ESC "O",               {Ext(0x18)}},
    {"ESC [ and nothing after",          ESC "[",               {kEsc, "["}},
    {"ESC [ broken off by a control",    ESC "[\x03",           {kEsc, "[", "\x03"}},
    {"shift-up, unknown: dropped whole", ESC "[1;2Ab",          {"b"}},
    {"unknown function key dropped",     ESC "[99~" ESC "Oz" ESC "[200~x", {"x"}},
    {"cursor report dropped",            ESC "[12;40R",         {}},
    {"sequence cut short by a control",  ESC "[1" "\r",         {kEnter}},
    {"sequence cut short at the end",    ESC "[15",             {}},
    {"over-long sequence dropped",       ESC "[" + std::string(100, '1') + "~k", {"k"}},
    {"keys back to back",                ESC "[A" ESC "[B" ESC "OP" "z", {kUp, kDown, F(1), "z"}},
    // Enter, Backspace and the other controls.
    {"backspace 8",                      "\b",                  {kBackspace}},
    {"backspace 127",                    "\x7F",                {kBackspace}},
    {"enter cr",                         "\r",                  {kEnter}},
    {"enter lf",                         "\n",                  {kEnter}},
    {"enter cr lf, once",                "\r\n",                {kEnter}},
    {"two enters",                       "\n\n\r\r",            {kEnter, kEnter, kEnter, kEnter}},
    {"cr, key, lf",                      "\r" ESC "[A\n",       {kEnter, kUp, kEnter}},
    {"ctrl-c is a key",                  "\x03",                {"\x03"}},
    {"ctrl-@",                           "\0"s,                 {Ext(0x03)}},
    {"printable",                        "aZ ~",                {"a", "Z", " ", "~"}},
    // UTF-8 and the bytes 128-255.
    {"utf-8 with a pc glyph",            "\xC3\xA9\xE2\x95\x94", {"\x82", "\xC9"}},
    {"utf-8 without one: dropped",       "\xE2\x82\xAC\xC3\xB8\xF0\x9F\x98\x80" "a", {"a"}},
    {"byte 128-255, not utf-8",          "\x82\xFF",            {"\x82", "\xFF"}},
    {"utf-8 lead broken off",            "\xC3" "a",            {"\xC3", "a"}},
    {"utf-8 lead alone",                 "\xC9",                {"\xC9"}},
    {"overlong utf-8 as bytes",          "\xE0\x80",            {"\xE0", "\x80"}},
};
// clang-format on

}  // namespace

TEST(KeyParser, KeyTable) {
  for (const KeyCase& c : kKeys) {
    SCOPED_TRACE(c.name);
    // What follows a byte decides its meaning. With the time run out, ESC O is Alt-O, but ESC [
    // falls apart into two keys. CR LF is one Enter, while CR, another key and LF give two Enters.
    EXPECT_EQ(c.keys, Parse(c.bytes));
  }
}

TEST(KeyParser, TerminalEraseByteIsBackspace) {
  // 0x15 is Backspace on a parser told so and passes as itself otherwise. The byte 8 stays
  // Backspace whatever the erase byte is, even 0.
  EXPECT_EQ(std::vector<std::string>{kBackspace}, Parse("\x15", 0x15));
  EXPECT_EQ(std::vector<std::string>{"\x15"}, Parse("\x15"));
  EXPECT_EQ(std::vector<std::string>{kBackspace}, Parse("\b", 0));  // erase disabled
}

// The table lets the escape time run out after every case; a whole sequence must not
// wait for it, on a parser as the keyboard makes it.
TEST(KeyParser, WholeSequenceIsAKeyAtOnce) {
  KeyParser parser;
  parser.Feed(ESC "[A", 1000);
  // -1 means that nothing is waiting, so the caller needs no timer. No Expire has been called: the
  // final A alone completed the key.
  EXPECT_EQ(-1, parser.PendingMilliseconds(1000));
  EXPECT_EQ(std::vector<std::string>{kUp}, Drain(parser));
  // The ~ closes F10, so the 127 behind it is a key of its own, which the default constructor
  // takes as Backspace.
  parser.Feed(ESC "[21~\x7F", 1000);
  EXPECT_EQ((std::vector<std::string>{F(10), kBackspace}), Drain(parser));
}

TEST(KeyParser, LoneEscWaitsForTheEscapeTime) {
  KeyParser parser;
  EXPECT_EQ(-1, parser.PendingMilliseconds(0));
  parser.Feed(ESC, 1000);
  EXPECT_FALSE(parser.HasKey());
  // The ESC came at 1000 and the escape time is 50 ms, so 10 ms later 40 are left.
  EXPECT_EQ(40, parser.PendingMilliseconds(1010));
  // One millisecond short of the limit the ESC must still wait; at 1050 exactly the limit counts
  // as reached.
  parser.Expire(1049);
  EXPECT_FALSE(parser.HasKey());
  parser.Expire(1050);
  EXPECT_EQ(kEsc, parser.TakeKey());
  EXPECT_EQ(-1, parser.PendingMilliseconds(1050));
  EXPECT_EQ("", parser.TakeKey());
}

TEST(KeyParser, SequenceSplitAcrossReadsWithinTheEscapeTime) {
  KeyParser parser;
  parser.Feed(ESC, 0);
  parser.Expire(20);
  // The pieces join to ESC [21~, which is F10. The last comes 40 ms after the ESC, so the Expire
  // calls in between must leave the unfinished sequence alone.
  parser.Feed("[2", 20);
  parser.Expire(40);
  parser.Feed("1~", 40);
  EXPECT_EQ(std::vector<std::string>{F(10)}, Drain(parser));
  // A split UTF-8 character waits in the same way. E2 95 9D is U+255D, byte 0xBC in code page 437.
  parser.Feed("\xE2\x95", 100);
  parser.Expire(120);
  parser.Feed("\x9D", 120);
  EXPECT_EQ(std::vector<std::string>{"\xBC"}, Drain(parser));
}

TEST(KeyParser, TypeaheadIsBounded) {
  KeyParser parser;
  // No key is taken meanwhile, so the queue fills to its limit and the rest is lost. The letters
  // are alike, so the test does not fix which ones are kept.
  parser.Feed(std::string(1000, 'a'), 0);
  EXPECT_EQ(kMaxQueuedKeys, parser.QueuedKeys());
}

// Deterministic random bytes, rich in the bytes sequences are made of, fed in random
// pieces at random times: nothing may crash, every key has a PC form, buffers stay bounded.
TEST(KeyParser, RandomBytesSoak) {
  // The fixed seed makes a failure repeatable, though another standard library may draw other
  // numbers from its distribution.
  std::mt19937 random(24);
  // Repeats set the odds: ESC, [ and O stand here three times, ~ and ; twice.
  const std::string alphabet =
      ESC ESC ESC "[[[OOO~~;;0123456789ABCDHPQRSxn\r\n\b\x7F\xC3\xE2\x95\xA9\xEE\xF8\x80\xBF";
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  KeyParser parser(0x15);
  int64_t nowMs = 0;
  size_t keys = 0;
  for (size_t fed = 0; fed < 4'000'000;) {
    std::string chunk(pick(1, 64), '\0');
    for (char& byte : chunk)
      byte = pick(0, 3) == 0 ? static_cast<char>(pick(0, 255)) : alphabet[pick(0, alphabet.size() - 1)];
    parser.Feed(chunk, nowMs);
    fed += chunk.size();
    // Time stands still in about three rounds of four and otherwise moves up to 80 ms, so some
    // sequences go on in the next piece and others run past the 50 ms.
    nowMs += pick(0, 3) == 0 ? pick(0, 80) : 0;
    parser.Expire(nowMs);
    ASSERT_LE(parser.PendingBytes(), kMaxSequenceBytes);
    ASSERT_LE(parser.QueuedKeys(), kMaxQueuedKeys);
    int pending = parser.PendingMilliseconds(nowMs);
    ASSERT_TRUE(pending >= -1 && pending <= kEscapeMilliseconds);
    // Draining in about one round of three lets keys pile up, which gives the queue limit
    // something to do.
    if (pick(0, 2) == 0) {
      for (const std::string& key : Drain(parser)) {
        ASSERT_TRUE(key.size() == 1 || (key.size() == 2 && key[0] == '\0')) << key;
        ++keys;
      }
    }
  }
  // The checks above also hold when no key comes out, so a parser that dropped everything would
  // pass without this count.
  EXPECT_GT(keys, 100'000u);
}

}  // namespace lintel
