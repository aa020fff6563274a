#include "platform/platform.h"

#include "platform/clock.h"
#include "platform/local_screen.h"

namespace {
Platform installed;
}

Platform& Pf() { return installed; }
void InstallPlatform(const Platform& platform) { installed = platform; }

int SecondsOfDay(const LocalDateTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

std::string ScreenCells::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) text += static_cast<char>(CharAt(row, column));
  return text;
}

std::string ScreenCells::Dump() const {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) text += RowText(row) + "\n";
  return text;
}
