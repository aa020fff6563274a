// SPDX-License-Identifier: MIT
// oneliners: a wall of the last ten one-line messages callers left; each caller may add
// one. ONELINER.DAT holds an author line and a message line per entry, oldest first, and
// is replaced whole, so a reader never sees half of it.
#include "wall.h"

#include <deque>
#include <string>

#include "lintel/lintel.h"

using namespace lintel;

namespace {

constexpr size_t kWallSize = 10;
constexpr int16_t kMessageLength = 70;
const char* const kWallFile = "ONELINER.DAT";

struct OneLiner {
  std::string author, text;
};

// Names come from drop files and messages from callers: both reach other callers'
// terminals, so control characters never get in or out, and no line is longer than a row.
std::string Clean(const std::string& text) {
  return WithoutControlCharacters(text).substr(0, kMessageLength);
}

std::deque<OneLiner> ReadWall() {
  std::deque<OneLiner> wall;
  if (!CanRead(kWallFile)) return wall;  // a new door: an empty wall
  TextFile in(kWallFile);
  while (!in.AtEnd()) {
    OneLiner entry{Clean(in.ReadLine()), ""};
    if (!in.AtEnd()) entry.text = Clean(in.ReadLine());
    wall.push_back(entry);
    if (wall.size() > kWallSize) wall.pop_front();
  }
  return wall;
}

void WriteWall(const std::deque<OneLiner>& wall) {
  std::string content;
  for (const OneLiner& entry : wall) content += entry.author + "\r\n" + entry.text + "\r\n";
  ReplaceWhole(kWallFile, content);
}

void ShowWall(const std::deque<OneLiner>& wall) {
  ClearScreen();
  DisplayText("The One-Liner Wall", {.fg = kYellow, .row = 2, .newLine = 1, .centre = 1});
  NewLines(1);
  if (wall.empty()) DisplayText("  Nobody has written here yet.", {.fg = kDarkGrey, .newLine = 1});
  for (const OneLiner& entry : wall) {
    DisplayText("  " + entry.author + ": ", {.fg = kLightCyan});
    DisplayText(entry.text, {.fg = kWhite, .newLine = 1});
  }
  NewLines(1);
}

// A minute to answer; silence ("-1") is a no.
bool WantsToWrite() {
  const std::string& answer = GetInput({.maxLength = 1,
                                        .timeoutSeconds = 60,
                                        .autoEnter = true,
                                        .prompt = "Add a one-liner to the wall? [y/N] ",
                                        .promptFg = kLightGreen});
  return answer == "y" || answer == "Y";
}

}  // namespace

void OneLinersMain() {
  SetProgramIdentity("ONELINERS", "1.0");
  DoorStartup();
  CloseNodeConfig();
  DetectAnsi();
  std::deque<OneLiner> wall = ReadWall();
  SetDoorStage("wall");
  ShowWall(wall);
  if (WantsToWrite()) {
    SetDoorStage("writing");
    std::string text = Clean(
        GetInput({.maxLength = kMessageLength, .timeoutSeconds = 120, .prompt = "> ", .promptFg = kYellow}));
    if (!text.empty() && text != "-1") {
      wall.push_back({Clean(TheCaller().UserFullName), text});
      if (wall.size() > kWallSize) wall.pop_front();
      WriteWall(wall);
      ShowWall(wall);
    }
  }
  EndSession(EndKind::kFarewell);
}
