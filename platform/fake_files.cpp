// SPDX-License-Identifier: MIT
#include "platform/fake_files.h"

#include <algorithm>
#include <cctype>

#include "platform/failure.h"

namespace lintel {

namespace {
// Serves whole files, text lines and fixed-length records from byte strings held in one map. Names
// are folded by Key before they touch that map or the two failure maps, so a file and its injected
// failures meet under any spelling. The Files reads that return content or a length go through
// Existing, and the writes pass CheckWrite before they change anything; Put, Has and Get skip the
// injected failures, so a test can still set up and inspect a failing file. A text reader owns a
// copy of the content and does not see later writes.
class StringTextInput : public TextInput {
 public:
  explicit StringTextInput(std::string content) : content_(std::move(content)) {
    // A file shorter than three bytes simply compares unequal; one holding just the mark is at its
    // end at once.
    byteOrderMark_ = content_.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (byteOrderMark_) at_ = 3;
  }
  bool AtEnd() override { return at_ >= content_.size(); }
  bool HadByteOrderMark() const override { return byteOrderMark_; }
  std::string ReadLine() override {
    if (AtEnd()) throw RuntimeFailure(kErrorInputPastEnd, "read", "", "input past end");
    size_t end = content_.find_first_of("\r\n", at_);
    if (end == std::string::npos) end = content_.size();
    std::string line = content_.substr(at_, std::min(end - at_, kMaxLineLength));
    // Jumps to the real line end, not to the end of the cut text, so the tail of an overlong line
    // is dropped instead of coming back as the next line.
    at_ = end;
    // A CR falls through to the LF test below, while a lone LF returns before it. So "a\r\nb"
    // gives "a" and "b", and "a\n\nb" keeps its empty middle line.
    if (at_ < content_.size() && content_[at_] == '\r')
      ++at_;
    else if (at_ < content_.size()) {
      ++at_;
      return line;
    }                                                           // LF alone
    if (at_ < content_.size() && content_[at_] == '\n') ++at_;  // CR LF
    return line;
  }

 private:
  std::string content_;
  size_t at_ = 0;
  bool byteOrderMark_ = false;
};
}  // namespace

std::unique_ptr<TextInput> MakeStringTextInput(std::string content) {
  return std::make_unique<StringTextInput>(std::move(content));
}

// "dir/a.txt" and "DIR\A.TXT" share one key. Nothing else is normalised: "A.TXT" and ".\A.TXT" are
// different files. The unsigned char cast keeps bytes above 127 within what toupper accepts.
std::string FakeFiles::Key(std::string_view dosPath) {
  std::string key;
  for (char c : dosPath)
    key += (c == '/') ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

void FakeFiles::Put(std::string_view dosPath, std::string content) {
  files_[Key(dosPath)] = std::move(content);
}
bool FakeFiles::Has(std::string_view dosPath) const { return files_.count(Key(dosPath)) != 0; }
std::string FakeFiles::Get(std::string_view dosPath) const {
  auto found = files_.find(Key(dosPath));
  return found == files_.end() ? std::string() : found->second;
}
void FakeFiles::FailWrites(std::string_view dosPath, int errorNumber) {
  writeFailures_[Key(dosPath)] = errorNumber;
}
void FakeFiles::FailReads(std::string_view dosPath, int errorNumber) {
  readFailures_[Key(dosPath)] = errorNumber;
}

std::string FakeFiles::Resolve(std::string_view dosPath) { return Key(dosPath); }

// The injected failure is tested first, so a file can fail with its chosen number without
// existing. The reference points into files_; copy it before changing that entry.
const std::string& FakeFiles::Existing(std::string_view dosPath, const char* operation) {
  std::string key = Key(dosPath);
  if (auto failure = readFailures_.find(key); failure != readFailures_.end())
    throw RuntimeFailure(failure->second, operation, key, "injected failure");
  auto found = files_.find(key);
  if (found == files_.end()) throw RuntimeFailure(kErrorFileNotFound, operation, key, "no such file");
  return found->second;
}

void FakeFiles::CheckWrite(std::string_view dosPath, const char* operation) {
  std::string key = Key(dosPath);
  if (auto failure = writeFailures_.find(key); failure != writeFailures_.end())
    throw RuntimeFailure(failure->second, operation, key, "injected failure");
}

std::unique_ptr<TextInput> FakeFiles::OpenInput(std::string_view dosPath) {
  return MakeStringTextInput(Existing(dosPath, "open"));
}

// Applies the same two tests as Existing but answers false instead of throwing.
bool FakeFiles::CanOpenForReading(std::string_view dosPath) {
  std::string key = Key(dosPath);
  return files_.count(key) != 0 && readFailures_.count(key) == 0;
}

std::string FakeFiles::ReadAll(std::string_view dosPath) { return Existing(dosPath, "read"); }
int64_t FakeFiles::FileLength(std::string_view dosPath) {
  return static_cast<int64_t>(Existing(dosPath, "length").size());
}

void FakeFiles::ReplaceWhole(std::string_view dosPath, std::string_view content) {
  CheckWrite(dosPath, "write");
  files_[Key(dosPath)] = std::string(content);
}

void FakeFiles::Append(std::string_view dosPath, std::string_view bytes) {
  CheckWrite(dosPath, "append");
  // Indexing the map creates an empty entry for a missing file, which is then appended to.
  files_[Key(dosPath)].append(bytes);
}

std::string FakeFiles::ReadRecord(std::string_view dosPath, int64_t recordLength, int64_t recordNumber) {
  const std::string& content = Existing(dosPath, "get");
  if (recordNumber < 1) throw RuntimeFailure(kErrorBadRecordNumber, "get", Key(dosPath), "bad record number");
  // Records count from 1: record 3 of length 128 starts at byte 256, and the file must hold at
  // least 384 bytes.
  auto offset = static_cast<size_t>((recordNumber - 1) * recordLength);
  if (offset + static_cast<size_t>(recordLength) > content.size())
    throw RuntimeFailure(kErrorInputPastEnd, "get", Key(dosPath), "input past end");
  return content.substr(offset, static_cast<size_t>(recordLength));
}

void FakeFiles::WriteRecord(std::string_view dosPath, int64_t recordLength, int64_t recordNumber,
                            std::string_view bytes) {
  CheckWrite(dosPath, "put");
  // Tested before files_ is indexed, so a bad number leaves no empty file behind.
  if (recordNumber < 1) throw RuntimeFailure(kErrorBadRecordNumber, "put", Key(dosPath), "bad record number");
  std::string& content = files_[Key(dosPath)];
  auto offset = static_cast<size_t>((recordNumber - 1) * recordLength);
  // Grows the file through the end of this record, with zeros in any gap: record 3 of length 4 in
  // an empty file makes 12 bytes.
  if (content.size() < offset + static_cast<size_t>(recordLength))
    content.resize(offset + static_cast<size_t>(recordLength), '\0');
  // Cuts or zero-pads to exactly one record, so "AB" at length 4 becomes "AB" and two zeros, and
  // the neighbouring records keep their bytes.
  std::string record(bytes.substr(0, static_cast<size_t>(recordLength)));
  record.resize(static_cast<size_t>(recordLength), '\0');
  content.replace(offset, record.size(), record);
}

}  // namespace lintel
