// kadeext: writes an existing article table back as import text.
#include <cstdio>

#include "common/program.h"
#include "extractor/batch.h"

namespace {

// The command words and their descriptions are kept by hand and have to agree with the command
// table passed in main.
const char kUsage[] =
    "Usage: kadeext [COMMAND]\n"
    "The KadeDoor extractor: writes an existing door article table, or a Xarvo\n"
    "article table, as an import-text file (NAME.CVT) in the current folder, which\n"
    "the manager's import reads back.\n"
    "\n"
    "Without a command it runs full-screen (menus, file dialog, mouse). Commands, for\n"
    "scripts and cron:\n"
    "  door FILE     extract the door article table FILE (for example DBF001.DBF)\n"
    "  xarvo FILE    extract the Xarvo article table FILE (for example XARVO.DBF)\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "See kadeext(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // Each handler receives only the words after its command: "kadeext door DBF001.DBF" reaches
  // BatchExtractDoor with one argument. A further command needs an entry here and a line in
  // kUsage.
  return kade::ProgramMain(argc, argv, "kadeext", KADE_VERSION_TEXT, kUsage,
      [] { return kade::RunFullScreenExtractor(); },
      {{"door", kade::BatchExtractDoor}, {"xarvo", kade::BatchExtractXarvo}});
}
