// SPDX-License-Identifier: MIT
// An in-memory file system for tests: names matched as DOS names (case-insensitive, "\"
// or "/"), contents as bytes, and failures injected on cue.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/files.h"

namespace lintel {

class FakeFiles : public Files {
 public:
  /// Puts a file in place (name as DOS would spell it, any case).
  void Put(std::string_view dosPath, std::string content);
  bool Has(std::string_view dosPath) const;
  /// The bytes of a file; empty when missing.
  std::string Get(std::string_view dosPath) const;
  /// Writes to this file fail with the error number (for example 61 or 70).
  void FailWrites(std::string_view dosPath, int errorNumber);
  /// Reads of this file fail with the error number.
  void FailReads(std::string_view dosPath, int errorNumber);

  std::string Resolve(std::string_view dosPath) override;
  std::unique_ptr<TextInput> OpenInput(std::string_view dosPath) override;
  bool CanOpenForReading(std::string_view dosPath) override;
  std::string ReadAll(std::string_view dosPath) override;
  int64_t FileLength(std::string_view dosPath) override;
  void ReplaceWhole(std::string_view dosPath, std::string_view content) override;
  void Append(std::string_view dosPath, std::string_view bytes) override;
  std::string ReadRecord(std::string_view dosPath, int64_t recordLength, int64_t recordNumber) override;
  void WriteRecord(std::string_view dosPath, int64_t recordLength, int64_t recordNumber,
                   std::string_view bytes) override;

 private:
  static std::string Key(std::string_view dosPath);
  const std::string& Existing(std::string_view dosPath, const char* operation);
  void CheckWrite(std::string_view dosPath, const char* operation);
  std::map<std::string, std::string> files_;
  std::map<std::string, int> writeFailures_, readFailures_;
};

/// Splits text lines the way TextInput does (CR LF, LF or CR alone end a line).
std::unique_ptr<TextInput> MakeStringTextInput(std::string content);

}  // namespace lintel
