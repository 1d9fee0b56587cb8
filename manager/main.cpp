// kademgr: the sysop's manager of the door's files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/runtime.h"
#include "manager/batch.h"

namespace {

const char kUsage[] =
    "Usage: kademgr [COMMAND]\n"
    "The KadeDoor manager: edits the door's configuration (KADE.CFG) and menu control file\n"
    "(KADE.CTL), builds the article databases from import texts and lists them, and shows the\n"
    "door's usage reports from the BBS's Hudson message base. It works in the current folder,\n"
    "the door's folder.\n"
    "\n"
    "Without a command it runs full-screen. Commands, for scripts and cron:\n"
    "  import        rebuild every DBFnnn.DBF from its import text DBFnnn.TXT\n"
    "  list          write every article table into KADELST.TXT\n"
    "  stats [--json]  show the door's statistics reports from the message base\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "\n"
    "Drive letters in the door's paths are mapped to host folders by KADE_DRIVES,\n"
    "for example KADE_DRIVES='C=/srv/bbs/c;D=/mnt/d'.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("kademgr %s\n", KADE_VERSION_TEXT);
    return 0;
  }
  kade::InstallSignalHandlers();
  return kade::RunProgram([&]() -> int {
    if (command.empty()) return kade::RunFullScreenManager(argv[0]);
    if (command == "import") return kade::BatchImport(args);
    if (command == "list") return kade::BatchList(args);
    if (command == "stats") return kade::BatchStats(args);
    std::fprintf(stderr, "kademgr: unknown command '%s'\n\n%s", command.c_str(), kUsage);
    return 2;
  });
}
