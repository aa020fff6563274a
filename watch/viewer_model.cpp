// SPDX-License-Identifier: MIT
#include "watch/viewer_model.h"

#include <algorithm>
#include <utility>

#include "terminal/cp437.h"
#include "terminal/terminal_renderer.h"
#include "watch/watch_client.h"

namespace lintel {

namespace {

// Switches to the alternate screen, resets the colours, homes the cursor and clears.
constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J";
// Shows the cursor and turns wrapping on again before leaving, since the door or DrawBelow may
// have left them otherwise.
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr int kStatusTop = kScreenRows + 1;  // the status rows: 26 and 27
constexpr int kStateLineTall = kScreenRows + 3;

// Rows and columns count from 1: MoveTo(26, 1) gives ESC[26;1H.
std::string MoveTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// At most columns characters of a UTF-8 text (each code point one column wide).
std::string CutToColumns(const std::string& text, int columns) {
  int seen = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    // Continuation bytes (10xxxxxx) are not counted, so the cut falls before a whole character.
    // With 2 columns, "aéb" counts a and é, skips the second byte of é, and is cut at b to "aé".
    if ((static_cast<uint8_t>(text[at]) & 0xC0) == 0x80) continue;
    if (seen++ == columns) return text.substr(0, at);
  }
  return text;
}

// The two status rows in their colours, code page 437 shown as UTF-8.
std::string RenderStatusRows(const std::string& cells) {
  std::string out;
  // No attribute equals -1, so the first cell sets its colours; after that they are sent only when
  // they change.
  int drawing = -1;
  for (int cell = 0; cell < kStatusRowCells; ++cell) {
    // Each row gets its own move, as wrapping is off: cell 0 goes to row 26 and cell 80 to row 27.
    if (cell % kScreenColumns == 0) out += MoveTo(kStatusTop + cell / kScreenColumns, 1);
    auto character = static_cast<uint8_t>(cells[2 * cell]);
    auto attribute = static_cast<uint8_t>(cells[2 * cell + 1]);
    if (attribute != drawing) out += SgrOfAttribute(attribute);
    drawing = attribute;
    out += Cp437ToUtf8(character);
  }
  return out + "\x1b[0m";
}

}  // namespace

ViewerModel::ViewerModel(std::string label, int terminalRows)
    : label_(std::move(label)), rows_(terminalRows) {}

void ViewerModel::Begin(uint8_t eraseByte) {
  toDoor_ += EncodeWatchMessage(kWatchHello, std::string(1, static_cast<char>(eraseByte)));
  toTerminal_ += kEnterScreen;
}

void ViewerModel::FromDoor(std::string_view bytes) {
  if (ended_) return;
  // One read can hold part of a message or several. Next hands out the complete ones, and Broken
  // is asked after them, so good messages ahead of bad bytes still count.
  reader_.Feed(bytes);
  char type;
  std::string payload;
  while (!ended_ && reader_.Next(type, payload)) Take(type, payload);
  if (!ended_ && reader_.Broken())
    Finish(ViewerEnd::kFailed, "driftwatch: node " + label_ + " sent something that is no watch message");
}

void ViewerModel::Take(char type, const std::string& payload) {
  if (type == kWatchFrame) {
    // A rejected frame draws nothing and leaves haveScreen_ as it was.
    if (!ApplyWatchFrame(payload, screen_)) return;
    haveScreen_ = true;
    DrawScreen();
  } else if (type == kWatchState) {
    // Decoding into a fresh WatchState keeps values of the previous state from lingering.
    WatchState next;
    DecodeWatchState(payload, next);
    state_ = std::move(next);
    haveState_ = true;
    DrawBelow(false);
  } else if (type == kWatchBell) {
    toTerminal_ += '\a';
  } else if (type == kWatchRefused) {
    Finish(ViewerEnd::kFailed, "driftwatch: node " + label_ + " refused us: " + Utf8Of(payload));
  }
  // Other types are a newer door's: skipped.
}

void ViewerModel::DoorClosed() {
  Finish(ViewerEnd::kSessionEnded, "driftwatch: the session on node " + label_ + " has ended");
}

void ViewerModel::Typed(std::string_view bytes) {
  if (ended_) return;
  // Without a detach key find gives npos and substr takes all the bytes. With "ab", Ctrl-], "c"
  // typed at once, "ab" is queued for the door and "c" is dropped. Long input, such as a paste, is
  // split into messages of at most kMaxWatchPayload bytes.
  size_t detach = bytes.find(kDetachKey);
  for (std::string_view keys = bytes.substr(0, detach); !keys.empty();
       keys.remove_prefix(std::min(keys.size(), kMaxWatchPayload)))
    toDoor_ += EncodeWatchMessage(kWatchKeys, keys.substr(0, kMaxWatchPayload));
  if (detach != std::string_view::npos)
    Finish(ViewerEnd::kDetached, "driftwatch: detached from node " + label_ + "; the door goes on");
}

void ViewerModel::TerminalGone() {
  Finish(ViewerEnd::kDetached, "driftwatch: the terminal has gone; the door goes on");
}

void ViewerModel::Signalled() {
  Finish(ViewerEnd::kSignalled, "driftwatch: stopped by a signal; the door goes on");
}

void ViewerModel::Failed(std::string message) { Finish(ViewerEnd::kFailed, std::move(message)); }

void ViewerModel::Finish(ViewerEnd end, std::string message) {
  // The first end wins: when a door refuses us and then closes, the refusal stays the message.
  if (ended_) return;
  ended_ = true;
  end_ = end;
  message_ = std::move(message);
}

void ViewerModel::Resized(int terminalRows) {
  if (ended_) return;
  rows_ = terminalRows;
  // With drawn_ empty the next DrawScreen sends a whole frame instead of differences, which the
  // resized terminal needs.
  drawn_.reset();
  toTerminal_ += "\x1b[0m\x1b[2J";
  if (haveScreen_)
    DrawScreen();  // draws the rows below too
  else
    DrawBelow(true);
}

void ViewerModel::DrawScreen() {
  if (!haveScreen_) return;
  // Noted before drawn_ is filled below. drawn_ must match what was sent, because the next frame
  // is rendered as the difference from it.
  bool whole = !drawn_;
  toTerminal_ += RenderFrame(drawn_.get(), screen_);
  if (drawn_)
    *drawn_ = screen_;
  else
    drawn_ = std::make_unique<ScreenCells>(screen_);
  if (whole) DrawBelow(true);  // a whole frame clears the terminal, the rows below too
}

std::string ViewerModel::StateLine() const {
  return " node " + label_ + "  " + Utf8Of(state_.caller) + "  level " + std::to_string(state_.level) + "  " +
         std::to_string(state_.minutesLeft) + " min left  " + Utf8Of(state_.stage) + "  display " +
         (state_.localDisplay ? "on" : "off") + " ";
}

// Each part is sent only when it differs from what was last sent. whole forgets the rows, which a
// clear has wiped, but not drawnTitle_, since clearing leaves the window title alone.
void ViewerModel::DrawBelow(bool whole) {
  if (whole) {
    drawnStatusRows_.clear();
    drawnStateLine_.clear();
  }
  if (!haveState_) return;
  std::string line = CutToColumns(StateLine(), kScreenColumns);
  if (line != drawnTitle_) toTerminal_ += "\x1b]2;driftwatch:" + line + "\a";
  drawnTitle_ = line;

  std::string below;
  // Both status rows must fit, so 27 rows are the least. The size test also protects
  // RenderStatusRows, which indexes two bytes for each cell unchecked.
  if (rows_ >= kStatusTop + 1 && state_.statusRows.size() == 2 * kStatusRowCells &&
      state_.statusRows != drawnStatusRows_) {
    below += RenderStatusRows(state_.statusRows);
    drawnStatusRows_ = state_.statusRows;
  }
  // With 28 rows or more the line goes to row 28, with exactly 26 to row 26. With 27 the status
  // rows fill the space, and with 25 there is none, so 0 means no line.
  int lineRow = rows_ >= kStateLineTall ? kStateLineTall : rows_ == kStatusTop ? kStatusTop : 0;
  if (lineRow != 0 && line != drawnStateLine_) {
    // The final ESC[K wipes what a longer line left behind.
    below += MoveTo(lineRow, 1) + "\x1b[0;30;47m" + line + "\x1b[0m\x1b[K";
    drawnStateLine_ = line;
  }
  // With nothing changed, the cursor is not touched at all.
  if (below.empty()) return;
  // No wrap at the foot of the terminal, no cursor seen passing; then back where the door has it.
  toTerminal_ += "\x1b[?25l\x1b[?7l" + below + "\x1b[?7h" + MoveTo(screen_.cursorRow, screen_.cursorColumn);
  if (screen_.cursorShown) toTerminal_ += "\x1b[?25h";
}

// The exchange leaves the buffer empty, so no byte is handed out twice.
std::string ViewerModel::TakeTerminalBytes() { return std::exchange(toTerminal_, {}); }

std::string ViewerModel::TakeDoorBytes() { return std::exchange(toDoor_, {}); }

std::string ViewerModel::LeaveBytes() { return kLeaveScreen; }

std::string ViewerModel::LastScreenBytes() const {
  // After a detach or a signal the door goes on, so its screen is not left behind. end_ starts as
  // kSessionEnded, so the answer counts only once Ended() is true.
  return end_ == ViewerEnd::kSessionEnded && haveScreen_ ? RenderScreenAsLines(screen_) : "";
}

}  // namespace lintel
