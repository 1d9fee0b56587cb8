// kademgr: the sysop's manager of the door's files.
#include <cstdio>

#include "common/program.h"
#include "manager/batch.h"

namespace {

// The general help names the commands with their main options; -v is explained only in the help of
// the commands that take it. The text is kept by hand beside the command table in main, so a new
// or renamed command has to be entered in both. The neighbouring literals join into one string
// without any separator, so each line needs its own \n, or it runs into the next.
const char kUsage[] =
    "Usage: kademgr [COMMAND]\n"
    "The KadeDoor manager: edits the door's configuration (KADE.CFG) and menu control\n"
    "file (KADE.CTL), builds the article databases from import texts and lists them,\n"
    "and shows the door's usage reports from the BBS's Hudson message base. It works\n"
    "in the current folder, the door's folder.\n"
    "\n"
    "Without a command it runs full-screen (menus, dialogs, mouse). Commands, for\n"
    "scripts and cron:\n"
    "  import [--dry-run]\n"
    "                rebuild every DBFnnn.DBF from its import text DBFnnn.TXT (exit\n"
    "                status 3 when some input was not stored as written), or only\n"
    "                tell what it would do and change nothing\n"
    "  list          write every article table into KADELST.TXT\n"
    "  check [--json]\n"
    "                tell what is wrong in the door folder, one FILE:LINE: line each\n"
    "                (exit status 1 when there are problems); change nothing\n"
    "  stats [--json | --html]\n"
    "                show the door's statistics reports from the message base, as\n"
    "                text, as a JSON document or as an HTML page with charts\n"
    "  COMMAND --help  show the help of a command\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "\n"
    "Drive letters in the door's paths are mapped to host folders by KADE_DRIVES,\n"
    "for example KADE_DRIVES='C=/srv/bbs/c;D=/mnt/d'. See kademgr(1).\n";

// Import is the one command with exit status 3, which lets a script tell an import that finished
// with losses from one that failed with 1. A dry run ends with the same status as the real import
// would, but names the affected lines on standard output, while the import names them on standard
// error. Changes to these statuses or streams have to be repeated here and in kUsage.
const char kImportHelp[] =
    "Usage: kademgr import [--dry-run] [-v]\n"
    "Rebuilds every article table DBFnnn.DBF/.DBT of the current folder, the door's\n"
    "folder, from its import text DBFnnn.TXT. A table is replaced only when its new\n"
    "table is complete; one import at a time runs in a folder. Every line or value\n"
    "not stored as written is named as FILE:LINE: on standard error.\n"
    "\n"
    "  --dry-run      import nothing: read every text as the import would and tell,\n"
    "                 per table, the records now and after and every such line, on\n"
    "                 standard output; write, lock and create nothing; exit as the\n"
    "                 import would\n"
    "  -v, --verbose  also without a terminal (cron), say what each text gave and how\n"
    "                 far the import is (a line every 10 seconds, with the time)\n"
    "\n"
    "On a terminal it shows a bar and a line per table; without one it prints nothing\n"
    "on success, only warnings and failures. Exit status 0 success, 1 failure, 2 wrong\n"
    "usage, 3 when some input was not stored as written (each place is named).\n"
    "See kademgr(1).\n";

// Being silent on success without a terminal is part of what is promised to cron jobs, so added
// output belongs behind -v.
const char kListHelp[] =
    "Usage: kademgr list [-v]\n"
    "Writes every article table DBFnnn.DBF of the current folder, the door's folder,\n"
    "into KADELST.TXT.\n"
    "\n"
    "  -v, --verbose  also without a terminal (cron), say what each table gave\n"
    "\n"
    "Without a terminal it prints nothing on success, only warnings and failures.\n"
    "Exit status 0 success, 1 failure, 2 wrong usage. See kademgr(1).\n";

// Status 1 has a wider meaning here than in the other commands: it also reports a check that ran
// to its end and found problems. Notes alone leave it at 0, so a folder with two notes and no
// problem still passes in a script. There is no -v.
const char kCheckHelp[] =
    "Usage: kademgr check [--json]\n"
    "Reads every file of the door in the current folder and tells what is wrong, one\n"
    "line each on standard output, FILE:LINE: what is wrong and what to do, as\n"
    "compilers do: KADE.CFG and its paths (through KADE_DRIVES), KADE.CTL and its menu\n"
    "tree, the article tables and their memo files, the import texts, the message\n"
    "base, KADEMGR.TVR and the BBS log. Lines with \"note:\" tell what the rules do on\n"
    "purpose. Writes, locks and creates nothing.\n"
    "\n"
    "  --json         one JSON document instead of the lines\n"
    "\n"
    "Exit status 0 for a sound folder (notes may print), 1 when there are problems\n"
    "(and for a folder without KADE.CFG, which is no door folder), 2 wrong usage.\n"
    "See kademgr(1).\n";

// The two formats exclude each other, as the bar between them shows; without either the reports
// come as plain text. All three go to standard output, so the result can be redirected into a
// file.
const char kStatsHelp[] =
    "Usage: kademgr stats [--json | --html] [-v]\n"
    "Writes the door's statistics reports from the BBS's Hudson message base on\n"
    "standard output: the newest report of every BBS and the counts per menu.\n"
    "\n"
    "  --json         one JSON document instead of the text (its fields are described\n"
    "                 in the documents named by kademgr(1))\n"
    "  --html         one self-contained HTML page with charts instead of the text\n"
    "  -v, --verbose  also without a terminal (cron), say when the reading begins\n"
    "\n"
    "Exit status 0 success, 1 failure, 2 wrong usage. See kademgr(1).\n";

}  // namespace

// Leaves the choice between the full-screen manager and a command to ProgramMain and returns its
// result as the exit status of the process.
int main(int argc, char** argv) {
  // Each row of the table ties a command word to the function that runs it and to its help text,
  // so the three have to be changed together. The full-screen manager is passed as a lambda
  // because it needs argv[0], which is captured by reference and stays valid until main returns.
  return kade::ProgramMain(argc, argv, "kademgr", KADE_VERSION_TEXT, kUsage,
                           [&] { return kade::RunFullScreenManager(argv[0]); },
                           {{"import", kade::BatchImport, kImportHelp},
                            {"list", kade::BatchList, kListHelp},
                            {"stats", kade::BatchStats, kStatsHelp},
                            {"check", kade::BatchCheck, kCheckHelp}});
}
