#include "platform/command_line.h"

#include <algorithm>

namespace lintel {

namespace {

std::string Capitals(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace

int16_t LeadingDigits(std::string_view text) {
  int64_t value = 0;
  for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= 32767; ++i)
    value = value * 10 + (text[i] - '0');
  return static_cast<int16_t>(std::min<int64_t>(value, 32767));
}

CommandLine ParseCommandLine(std::string_view given) {
  CommandLine parsed;
  parsed.given = std::string(given);
  if (given == "--help" || given == "-h" || given == "-?") parsed.request = CommandLine::Request::kHelp;
  if (given == "--version") parsed.request = CommandLine::Request::kVersion;

  size_t first = given.find_first_not_of(' ');
  const std::string line = first == std::string_view::npos ? std::string() : Capitals(given.substr(first));
  parsed.configFile = line.substr(0, line.find(' '));
  parsed.local = line.find("LOCAL") != std::string::npos;
  parsed.useFossil = line.find("/FD") != std::string::npos;
  size_t slash = line.find('/');
  size_t star = line.find('*');
  if (slash != std::string::npos || star != std::string::npos) {
    parsed.irqFromEnvironment = line.find("%IRQ%") != std::string::npos;
    size_t at = slash != std::string::npos ? slash : star;
    parsed.irqNumber = LeadingDigits(line.substr(at + 1, 2));
  }
  return parsed;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  bool check = argc >= 2 && std::string_view(argv[1]) == "--check";
  int first = check ? 2 : 1;
  std::string given;
  for (int i = first; i < argc; ++i) given += (i > first ? " " : "") + std::string(argv[i]);
  CommandLine parsed = ParseCommandLine(given);
  if (check) parsed.request = CommandLine::Request::kCheck;
  return parsed;
}

}  // namespace lintel
