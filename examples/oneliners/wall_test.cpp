// SPDX-License-Identifier: MIT
// The door's own test, on the kit's fake platform: whole sessions in milliseconds.
#include "wall.h"

#include <cstdio>
#include <string>

#include "lintel/testing.h"

namespace {

int failures = 0;

void Expect(bool holds, const char* what) {
  if (holds) return;
  std::printf("FAILED: %s\n", what);
  ++failures;
}

}  // namespace

int main() {
  using lintel::testing::FakeSession;
  {  // A local trial adds a line; the wall keeps the last ten, control characters out.
    FakeSession session;
    std::string wall;
    for (int i = 1; i <= 10; ++i)
      wall += "Caller " + std::to_string(i) + "\r\nline\a " + std::to_string(i) + "\r\n";
    session.PutFile("ONELINER.DAT", wall);
    session.SysopTypes(1000, "y");
    session.SysopTypes(2000, "Hello, wall\r");
    Expect(session.Run({"--local", "--name", "Ada Quill"}, OneLinersMain) == 0, "the session ends with 0");
    std::string stored = session.File("ONELINER.DAT");
    Expect(stored.find("Caller 1\r\n") == std::string::npos, "the oldest line leaves the wall");
    Expect(stored.find("Caller 2\r\nline 2\r\n") == 0, "the others stay, without control characters");
    Expect(stored.ends_with("Ada Quill\r\nHello, wall\r\n"), "the new line comes last, by its author");
  }
  {  // No drop file where the command line says: the error trap logs it, the wall is left alone.
    FakeSession session;
    Expect(session.Run({"--dropfile", "DOOR.SYS"}, OneLinersMain) == 0, "a missing drop file ends with 0");
    Expect(session.File("LINTEL.ERR").find("ERROR #  53 ") != std::string::npos, "and is logged");
    Expect(!session.HasFile("ONELINER.DAT"), "the wall is not touched");
  }
  {  // The question waits a minute for the caller, then the door says goodbye.
    FakeSession session;
    Expect(session.Run({"--local"}, OneLinersMain) == 0, "the session ends with 0");
    Expect(session.Elapsed() >= 60000 && session.Elapsed() < 70000, "after the question's minute");
    Expect(session.LocalScreen().find("Nobody has written here yet.") != std::string::npos, "an empty wall");
    Expect(!session.HasFile("ONELINER.DAT"), "nothing stored");
  }
  if (failures == 0) std::printf("all passed\n");
  return failures == 0 ? 0 : 1;
}
