// kadeext: writes an existing article table back as import text.
#include <cstdio>

#include "common/program.h"
#include "extractor/batch.h"

namespace {

// The command words are repeated by hand from the table in `main`, so a command added or renamed
// there needs its line here too.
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
    "  COMMAND --help  show the help of a command\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "See kadeext(1).\n";

// The exit statuses restate what RunExtraction returns: 2 for a wrong number of words, 1 for a
// missing file or a name not ending in .DBF, and 0 even when warnings were printed. A change there
// has to be carried into this text and the Xarvo one.
const char kDoorHelp[] =
    "Usage: kadeext door [-v] FILE\n"
    "Writes the door article table FILE (for example DBF001.DBF, with its memo file\n"
    "DBF001.DBT) as the import text DBF001.CVT in the current folder; kademgr import\n"
    "reads it back once it is renamed DBF001.TXT.\n"
    "\n"
    "  -v, --verbose  also without a terminal (cron), name the file written\n"
    "\n"
    "Without a terminal it prints nothing on success, only warnings (texts changed\n"
    "so that the import reads them back) and failures. Exit status 0 success,\n"
    "1 failure, 2 wrong usage. See kadeext(1).\n";

const char kXarvoHelp[] =
    "Usage: kadeext xarvo [-v] FILE\n"
    "Writes the Xarvo article table FILE (for example XARVO.DBF) as the import text\n"
    "XARVO.CVT in the current folder, with selling prices computed from COST and\n"
    "MARKUP.\n"
    "\n"
    "  -v, --verbose  also without a terminal (cron), name the file written\n"
    "\n"
    "Without a terminal it prints nothing on success, only warnings and failures.\n"
    "Exit status 0 success, 1 failure, 2 wrong usage. See kadeext(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // Each row ties a command word to the function that gets the remaining words and returns the
  // exit code, and to its help text. The lambda serves a run without a command word.
  return kade::ProgramMain(
      argc, argv, "kadeext", KADE_VERSION_TEXT, kUsage, [] { return kade::RunFullScreenExtractor(); },
      {{"door", kade::BatchExtractDoor, kDoorHelp}, {"xarvo", kade::BatchExtractXarvo, kXarvoHelp}});
}
