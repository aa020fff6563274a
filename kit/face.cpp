// The public face: each procedure of include/lintel/ handed to the framework's own.
#include <memory>

#include "dropfiles/caller_record.h"
#include "dropfiles/text_rules.h"
#include "framework/input.h"
#include "framework/node_config.h"
#include "framework/session_end.h"
#include "framework/startup.h"
#include "framework/state.h"
#include "framework/watch_state.h"
#include "lintel/caller.h"
#include "lintel/door.h"
#include "lintel/files.h"
#include "lintel/input.h"
#include "lintel/output.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screen/clreol.h"
#include "screen/display.h"
#include "terminal/local_screen.h"

namespace lintel {

static_assert(kMaxAnswerLength == ::kMaxAnswerLength);
static_assert(kTextRows == ::kTextRows && kTextColumns == ::kTextColumns);

void SetProgramIdentity(const std::string& doorName, const std::string& doorVersion) {
  Session.DoorName = doorName;
  Session.DoorVersion = doorVersion;
}

void DoorStartup() { ::DoorStartup(); }
void DetectAnsi() { ::DetectAnsi(); }
void CloseNodeConfig() { ::CloseNodeConfig(); }
void EndSession(EndKind kind) { ::EndSession(kind == EndKind::kFarewell ? "Y" : "N"); }
void LogFatalError(int16_t errorNumber, int16_t location) { ::LogFatalError(errorNumber, location); }
void WaitSeconds(int16_t count) { ::WaitSeconds(count); }
void SetDoorStage(const std::string& stage) { ::SetDoorStage(stage); }
void SetStatusLineOff(bool off) { Console.StatusLineOff = off ? -1 : 0; }

CallerRecord& Caller() {
  // The record is one object for the whole run (a reset assigns it), so these stay bound.
  static CallerRecord record{
      ::Caller.UserFullName,    ::Caller.UserFirstName, ::Caller.AliasName,       ::Caller.CityState,
      ::Caller.SecurityLevel,   ::Caller.TimesOn,       ::Caller.BbsName,         ::Caller.SysopName,
      ::Caller.NodeNumber,      ::Caller.ComPort,       ::Caller.ConnectSpeed,    ::Caller.DropFilePath,
      ::Caller.LocalMode,       ::Caller.AnsiOn,        ::Caller.ColourOn,        ::Caller.LocalDisplayOn,
      ::Caller.TimeLeftMinutes, ::Caller.MinutesInDoor, ::Caller.SysopTimeAdjust,
  };
  return record;
}

void DisplayText(const std::string& text, const TextOptions& o) {
  ::DisplayText(text, o.fg, o.bg, o.blink ? 1 : 0, o.beep ? 1 : 0, o.row, o.column, o.newLine ? 1 : 0,
                o.centre ? 1 : 0, o.letterCase, o.codes ? 1 : 0);
}
void NewLines(int16_t count) { ::NewLines(count); }
void ClearScreen(int16_t bg) { ::ClearScreen(bg); }
void ClearToEndOfLine(int16_t row, int16_t column, int16_t bg) { ::ClearToEndOfLine(row, column, bg); }
void ClearLocalRows(int16_t first, int16_t last) {
  LocalScreen& screen = *Pf().screen;
  screen.SetColour(kGreyOnBlack);
  screen.ClearRows(first, last);
}
int16_t CurrentRow() { return Output.CurrentRow; }
int16_t CurrentColumn() { return Output.CurrentColumn; }

const std::string& GetInput(const InputOptions& o) {
  ::GetInput(o.maxLength, o.timeoutSeconds, o.echoFg, o.echoBg, o.autoEnter ? 1 : 0, o.prompt, o.promptFg,
             o.promptBg, o.promptRow, o.promptColumn, o.echo ? 1 : 0);
  return Input.InputResult;
}
const std::string& InputResult() { return Input.InputResult; }
void PressEnter() { ::PressEnter(); }

struct TextFile::Impl {
  std::unique_ptr<TextInput> input;
};
TextFile::TextFile(const std::string& dosPath) : impl_(new Impl{Pf().files->OpenInput(dosPath)}) {}
TextFile::~TextFile() = default;
bool TextFile::AtEnd() { return impl_->input->AtEnd(); }
std::string TextFile::ReadLine() { return impl_->input->ReadLine(); }

bool CanRead(const std::string& dosPath) { return Pf().files->CanOpenForReading(dosPath); }
void ReplaceWhole(const std::string& dosPath, const std::string& content) {
  Pf().files->ReplaceWhole(dosPath, content);
}
void Append(const std::string& dosPath, const std::string& bytes) { Pf().files->Append(dosPath, bytes); }
std::string WithoutControlCharacters(const std::string& text) { return ::WithoutControlCharacters(text); }

}  // namespace lintel
