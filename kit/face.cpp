// SPDX-License-Identifier: MIT
// The public face's own procedures. The rest of include/lintel/ declares the framework's
// procedures themselves (DoorStartup, DisplayText, GetInput, ...), defined where they live.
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

void SetProgramIdentity(const std::string& doorName, const std::string& doorVersion) {
  Session.DoorName = doorName;
  Session.DoorVersion = doorVersion;
}

void EndSession(EndKind kind) { EndSession(std::string(kind == EndKind::kFarewell ? "Y" : "N")); }
void SetStatusLineOff(bool off) { Console.StatusLineOff = off ? -1 : 0; }

CallerView& TheCaller() {
  // The record is one object for the whole run (a reset assigns it), so these stay bound.
  static CallerView view{
      Caller.UserFullName,    Caller.UserFirstName, Caller.AliasName,       Caller.CityState,
      Caller.SecurityLevel,   Caller.TimesOn,       Caller.BbsName,         Caller.SysopName,
      Caller.NodeNumber,      Caller.ComPort,       Caller.ConnectSpeed,    Caller.DropFilePath,
      Caller.LocalMode,       Caller.AnsiOn,        Caller.ColourOn,        Caller.LocalDisplayOn,
      Caller.TimeLeftMinutes, Caller.MinutesInDoor, Caller.SysopTimeAdjust,
  };
  return view;
}

void ClearLocalRows(int16_t first, int16_t last) {
  LocalScreen& screen = *Pf().screen;
  screen.SetColour(kGreyOnBlack);
  screen.ClearRows(first, last);
}
int16_t CurrentRow() { return Output.CurrentRow; }
int16_t CurrentColumn() { return Output.CurrentColumn; }

const std::string& InputResult() { return Input.InputResult; }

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

}  // namespace lintel
