// kademgr: the sysop's manager of the door's files.
#include <cstdio>

#include "common/program.h"
#include "manager/batch.h"

namespace {

const char kUsage[] =
    "Usage: kademgr [COMMAND]\n"
    "The KadeDoor manager: edits the door's configuration (KADE.CFG) and menu control\n"
    "file (KADE.CTL), builds the article databases from import texts and lists them,\n"
    "and shows the door's usage reports from the BBS's Hudson message base. It works\n"
    "in the current folder, the door's folder.\n"
    "\n"
    "Without a command it runs full-screen (menus, dialogs, mouse). Commands, for\n"
    "scripts and cron:\n"
    "  import        rebuild every DBFnnn.DBF from its import text DBFnnn.TXT;\n"
    "                exit status 3 when some input was not stored as written\n"
    "  list          write every article table into KADELST.TXT\n"
    "  stats [--json | --html]\n"
    "                show the door's statistics reports from the message base, as\n"
    "                text, as a JSON document or as an HTML page with charts\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "\n"
    "Drive letters in the door's paths are mapped to host folders by KADE_DRIVES,\n"
    "for example KADE_DRIVES='C=/srv/bbs/c;D=/mnt/d'. See kademgr(1).\n";

}  // namespace

int main(int argc, char** argv) {
  return kade::ProgramMain(argc, argv, "kademgr", KADE_VERSION_TEXT, kUsage,
      [&] { return kade::RunFullScreenManager(argv[0]); },
      {{"import", kade::BatchImport}, {"list", kade::BatchList}, {"stats", kade::BatchStats}});
}
