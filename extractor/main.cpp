// kadeext: writes an existing article table back as import text.
#include <cstdio>
#include <string>
#include <vector>

#include "common/runtime.h"
#include "extractor/batch.h"

namespace {

const char kUsage[] =
    "Usage: kadeext [COMMAND]\n"
    "The KadeDoor extractor: writes an existing door article table, or a Xarvo article\n"
    "table, as an import-text file (NAME.CVT) in the current folder, which the manager's\n"
    "import reads back.\n"
    "\n"
    "Commands, for scripts and cron:\n"
    "  door FILE     extract the door article table FILE (for example DBF001.DBF)\n"
    "  xarvo FILE    extract the Xarvo article table FILE (for example XARVO.DBF)\n"
    "  --help        show this text\n"
    "  --version     show the version\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("kadeext %s\n", KADE_VERSION_TEXT);
    return 0;
  }
  kade::InstallSignalHandlers();
  return kade::RunProgram([&]() -> int {
    if (command == "door") return kade::BatchExtractDoor(args);
    if (command == "xarvo") return kade::BatchExtractXarvo(args);
    if (command.empty()) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    std::fprintf(stderr, "kadeext: unknown command '%s'\n\n%s", command.c_str(), kUsage);
    return 2;
  });
}
