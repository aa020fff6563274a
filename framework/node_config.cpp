#include "framework/node_config.h"

#include <memory>

#include "dropfiles/caller_record.h"
#include "framework/text_util.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/system.h"

namespace {
std::unique_ptr<TextInput> nodeConfig;
}

std::string ExpandPathVariables(std::string path) {
  for (const char* name : {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID"}) {
    std::string token = std::string("%") + name + "%";
    size_t at = path.find(token);
    if (at != std::string::npos) path.replace(at, token.size(), Pf().system->GetEnv(name).value_or(""));
  }
  return path;
}

void ReadNodeConfig(const std::string& fileName) {
  nodeConfig = Pf().files->OpenInput(fileName);
  std::string path = nodeConfig->ReadLine();
  std::string bbsName = nodeConfig->ReadLine();
  std::string firstName = nodeConfig->ReadLine();
  std::string lastName = nodeConfig->ReadLine();
  Caller.DropFilePath = ExpandPathVariables(ToUpperAscii(TrimBlanks(path)));
  Caller.BbsName = TrimBlanks(bbsName);
  Caller.SysopName = TrimBlanks(firstName) + " " + TrimBlanks(lastName);
}

TextInput* NodeConfigInput() { return nodeConfig.get(); }
void CloseNodeConfig() { nodeConfig.reset(); }
