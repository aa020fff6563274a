// SPDX-License-Identifier: MIT
// Test helpers of the PCBoard families: a record builder that sets fields byte by byte at
// their offsets over a fill pattern (so a writer that touches an unlisted byte shows),
// sample files of a PCBoard node, and a fixture with the fake platform installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "dropfiles/caller_record.h"
#include "framework/state.h"
#include "platform/failure.h"
#include "platform/fake_files.h"
#include "platform/fake_platform.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "terminal/local_screen.h"

namespace lintel {

class RecordBuilder {
 public:
  /// length bytes of a pattern that no field sets by chance; seed varies it per record.
  explicit RecordBuilder(size_t length, int seed = 0) : bytes_(length, '\0') {
    for (size_t i = 0; i < length; ++i) bytes_[i] = static_cast<char>(0x80 + (i * 7 + seed * 13) % 120);
  }
  /// The bytes of text at offset, as they stand.
  RecordBuilder& Text(size_t offset, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) bytes_.at(offset + i) = text[i];
    return *this;
  }
  /// text blank-padded to width at offset.
  RecordBuilder& Padded(size_t offset, size_t width, std::string_view text) {
    return Text(offset, std::string(text) + std::string(width - text.size(), ' '));
  }
  RecordBuilder& Byte(size_t offset, uint8_t value) {
    bytes_.at(offset) = static_cast<char>(value);
    return *this;
  }
  RecordBuilder& Int16(size_t offset, int16_t value) {
    return Little(offset, static_cast<uint16_t>(value), 2);
  }
  RecordBuilder& Int32(size_t offset, int32_t value) {
    return Little(offset, static_cast<uint32_t>(value), 4);
  }
  /// Appends bytes after the record (a file longer than its record).
  RecordBuilder& Tail(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  RecordBuilder& Little(size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes_.at(offset + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
    return *this;
  }
  std::string bytes_;
};

/// PCBOARD.SYS of a caller on node 5, COM2, 14400 with error correction, 45 minutes left.
inline RecordBuilder SamplePcboardSys() {
  return RecordBuilder(128)
      .Text(0, "-1")
      .Text(2, " 0")
      .Text(4, "-1")
      .Text(6, " 0")
      .Text(8, "N")
      .Text(9, "-1")
      .Text(11, "Y")
      .Text(12, "C")
      .Text(13, "38400")
      .Text(18, "14400")
      .Int16(23, 2)
      .Padded(25, 15, "JOHN")
      .Padded(40, 12, "SECRET")
      .Int16(52, 600)
      .Int16(54, 7)
      .Text(56, "10:00")
      .Int16(61, 60)
      .Int16(63, 50)
      .Text(65, "3")
      .Text(80, " AB ")
      .Padded(84, 25, "JOHN Q PUBLIC")
      .Int16(109, 45)
      .Byte(111, 5)
      .Text(125, "2");
}

/// A users file record (400 bytes); seed tells the records of one file apart.
inline RecordBuilder SampleUsersRecord(int seed) {
  return RecordBuilder(400, seed)
      .Padded(25, 24, "SPRINGFIELD, IL")
      .Padded(61, 13, "217-555-0101")
      .Padded(74, 13, "217-555-0102")
      .Text(87, "931220")
      .Text(98, "Y")
      .Text(99, "Z")
      .Text(101, "931219")
      .Byte(107, 20)
      .Int16(108, 42)
      .Byte(110, 23)
      .Int16(111, 5)
      .Int16(113, -9)
      .Padded(123, 30, " likes doors")
      .Int16(183, 15)
      .Text(185, "991231");
}

/// USERS.SYS (258 bytes) with its texts padded by bytes 0, and a tail PCBoard may add.
inline RecordBuilder SampleUsersSys() {
  const std::string nul(40, '\0');
  return RecordBuilder(258, 5)
      .Byte(39, 0)
      .Text(40, "JANE DOE" + nul.substr(0, 18))
      .Text(66, "SHELBYVILLE" + nul.substr(0, 14))
      .Text(91, "PASS" + nul.substr(0, 9))
      .Padded(104, 14, "555-0199")
      .Padded(118, 14, "555-0198")
      .Text(134, "09:00 ")
      .Byte(140, 1)
      .Text(141, "G")
      .Int16(145, 110)
      .Int16(147, 300)
      .Byte(149, 24)
      .Int16(150, 7)
      .Int16(152, 8)
      .Int32(154, 123456)
      .Text(158, "A COMMENT" + nul.substr(0, 22))
      .Int16(220, 33)
      .Int16(222, 1)
      .Int16(226, -5)
      .Int32(228, 100000)
      .Int32(232, -7)
      .Byte(236, 200)
      .Int32(250, 0x0001FFFE)
      .Int32(254, 12)
      .Tail("TPA!");
}

/// PCBOARD.DAT of lineCount lines; line 29 names the users file.
inline std::string SamplePcboardDat(int lineCount = 119, std::string usersPath = "C:\\PCB\\MAIN\\USERS") {
  std::string text;
  for (int line = 1; line <= lineCount; ++line)
    text += (line == 29 ? usersPath : "LINE " + std::to_string(line)) + "\r\n";
  return text;
}

/// The fake platform installed, all program-wide state reset, on 21 Dec 1993 at 10:31:05.
class PcboardTest : public ::testing::Test {
 public:
  static constexpr const char* kPcboardSys = "C:\\PCB\\PCBOARD.SYS";
  static constexpr const char* kUsersSys = "C:\\PCB\\USERS.SYS";
  static constexpr const char* kPcboardDat = "C:\\PCB\\PCBOARD.DAT";
  static constexpr const char* kUsersFile = "C:\\PCB\\MAIN\\USERS";

 protected:
  void SetUp() override {
    ResetAllState();
    InstallFakePlatform(clock_, files_, line_, screen_, keyboard_, system_, waiter_);
  }
  void TearDown() override {
    InstallPlatform(Platform{});
    ResetAllState();
  }

  /// Three users file records; the caller's is record 2.
  std::string UsersFile() const {
    return SampleUsersRecord(1).Bytes() + SampleUsersRecord(2).Bytes() + SampleUsersRecord(3).Bytes();
  }
  /// A kind-1 node: PCBOARD.SYS, PCBOARD.DAT beside it, the users file.
  void PutKindOneNode() {
    files_.Put(kPcboardSys, SamplePcboardSys().Bytes());
    files_.Put(kPcboardDat, SamplePcboardDat());
    files_.Put(kUsersFile, UsersFile());
    Caller.DropFilePath = kPcboardSys;
  }
  /// A kind-2 node: the kind-1 files and USERS.SYS, which is the drop file.
  void PutKindTwoNode() {
    PutKindOneNode();
    files_.Put(kUsersSys, SampleUsersSys().Bytes());
    Caller.DropFilePath = kUsersSys;
  }

  FakeClock clock_{{1993, 12, 21, 10, 31, 5, 0}};
  FakeSerialLine line_{clock_};
  FakeKeyboard keyboard_{clock_};
  FakeSystem system_;
  FakeWaiter waiter_{clock_, line_, keyboard_};
  FakeFiles files_;
  LocalScreen screen_;
};

/// Runs body; expects a RuntimeFailure with this error number and location number.
#define EXPECT_FAILURE(body, error, where)                       \
  do {                                                           \
    try {                                                        \
      body;                                                      \
      ADD_FAILURE() << "no failure";                             \
    } catch (const RuntimeFailure& failure) {                    \
      EXPECT_EQ(error, failure.errorNumber()) << failure.what(); \
      EXPECT_EQ(where, failure.location()) << failure.what();    \
    }                                                            \
  } while (0)

}  // namespace lintel
