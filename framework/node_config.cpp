// SPDX-License-Identifier: MIT
#include "framework/node_config.h"

#include <memory>

#include "dropfiles/caller_record.h"
#include "dropfiles/text_rules.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/system.h"

namespace lintel {

namespace {
std::unique_ptr<TextInput> nodeConfig;
}

namespace {
// Replaces the variables found in path (matched as spelt there) in both texts at the
// same places; asWritten has path's length, so the places stay in step.
void ExpandInStep(std::string& path, std::string* asWritten) {
  for (const char* name : {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID"}) {
    std::string token = std::string("%") + name + "%";
    size_t at = path.find(token);
    if (at == std::string::npos) continue;
    std::string value = Pf().system->GetEnv(name).value_or("");
    path.replace(at, token.size(), value);
    if (asWritten != nullptr) asWritten->replace(at, token.size(), value);
  }
}
}  // namespace

std::string ExpandPathVariables(std::string path) {
  ExpandInStep(path, nullptr);
  return path;
}

void ReadNodeConfig(const std::string& fileName) {
  nodeConfig = Pf().files->OpenInput(fileName);
  std::string path = nodeConfig->ReadLine();
  std::string bbsName = nodeConfig->ReadLine();
  std::string firstName = nodeConfig->ReadLine();
  std::string lastName = nodeConfig->ReadLine();
  std::string asWritten = TrimBlanks(path);
  std::string upper = ToUpperAscii(asWritten);
  ExpandInStep(upper, &asWritten);
  Caller.DropFilePath = upper;
  // The spelling the sysop gave is looked up first, so that with case twins present it
  // is that file every later (upper-cased) use of the path reaches.
  try {
    Pf().files->Resolve(asWritten);
  } catch (const RuntimeFailure&) {
    // A name that cannot be a path fails where the drop file is first opened.
  }
  Caller.BbsName = TrimBlanks(bbsName);
  Caller.SysopName = TrimBlanks(firstName) + " " + TrimBlanks(lastName);
}

TextInput* NodeConfigInput() { return nodeConfig.get(); }
void CloseNodeConfig() { nodeConfig.reset(); }

}  // namespace lintel
