// SPDX-License-Identifier: MIT
// The fake platform for door authors' tests (include/lintel/testing.h).
#include "framework/error_trap.h"
#include "framework/state.h"
#include "lintel/testing.h"
#include "platform/command_line.h"
#include "platform/fake_files.h"
#include "platform/fake_platform.h"
#include "platform/platform.h"
#include "platform/steps.h"
#include "screen/display.h"
#include "terminal/local_screen.h"

namespace lintel::testing {

struct FakeSession::Impl {
  explicit Impl(LocalDateTime start) : clock(start) {}
  FakeClock clock;
  FakeSerialLine line{clock};
  FakeKeyboard keyboard{clock};
  FakeSystem system;
  FakeWaiter waiter{clock, line, keyboard};
  FakeFiles files;
  lintel::LocalScreen screen;
};

namespace {
void (*runningFlow)() = nullptr;  // the main flow of the session the trap runs
}

FakeSession::FakeSession(int year, int month, int day, int hour, int minute)
    : impl_(new Impl(LocalDateTime{year, month, day, hour, minute, 0, 0})) {}

FakeSession::~FakeSession() = default;

void FakeSession::PutFile(const std::string& dosPath, const std::string& content) {
  impl_->files.Put(dosPath, content);
}
bool FakeSession::HasFile(const std::string& dosPath) const { return impl_->files.Has(dosPath); }
std::string FakeSession::File(const std::string& dosPath) const { return impl_->files.Get(dosPath); }
void FakeSession::SetEnvironment(const std::string& name, const std::string& value) {
  impl_->system.environment[name] = value;
}
void FakeSession::CallerSends(int64_t atMs, const std::string& bytes) { impl_->line.Arrive(atMs, bytes); }
void FakeSession::CallerHangsUpAt(int64_t atMs) { impl_->line.DropCarrierAt(atMs); }
void FakeSession::SysopTypes(int64_t atMs, const std::string& text) { impl_->keyboard.Type(atMs, text); }
void FakeSession::SysopPresses(int64_t atMs, const std::string& key) { impl_->keyboard.Press(atMs, key); }

int FakeSession::Run(const std::vector<std::string>& arguments, void (*mainFlow)()) {
  ResetAllState();
  Impl& fakes = *impl_;
  InstallFakePlatform(fakes.clock, fakes.files, fakes.line, fakes.screen, fakes.keyboard, fakes.system,
                      fakes.waiter);
  std::vector<const char*> argv = {"door"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  Pf().commandLine = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (Pf().commandLine.request == CommandLine::Request::kUsageError) return 2;
  runningFlow = mainFlow;
  int code = RunWithErrorTrap([] { runningFlow(); });
  runningFlow = nullptr;
  // Nothing of this session stays installed for the next one.
  SetBetweenStepsHook(nullptr);
  SetAfterClearHook(nullptr);
  InstallPlatform(Platform{});
  return code;
}

const std::string& FakeSession::CallerReceived() const { return impl_->line.Sent(); }
std::string FakeSession::LocalScreen() const { return impl_->screen.Cells().Dump(); }
int64_t FakeSession::Elapsed() const { return impl_->clock.SteadyMilliseconds(); }

}  // namespace lintel::testing
