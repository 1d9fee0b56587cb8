// The article part of the door-folder check (kademgr check, door/check.h): the article
// tables, their memo files and the import's own files, and every import text through the
// import's own reader (articles/import_preview.h). Reads only: nothing is written, locked
// or created.
//
// A table: its header against the file size, the article layout, its memo file present
// and every description's block inside it, the listing style of its first record. The
// folder: memo files without their table, a stopped move (~DBFnnn.NEW), aside files and a
// lock file left behind; while an import runs, that is told instead of the tables it is
// replacing.
#pragma once

#include <string>
#include <vector>

#include "articles/import_text.h"

namespace kade {

// A finding on a file of the folder (its name as the folder has it).
struct FileFinding {
  std::string file;
  ImportFinding finding;
};
using FileFindings = std::vector<FileFinding>;

void CheckArticleTables(FileFindings& out);
void CheckImportTexts(FileFindings& out);

}  // namespace kade
