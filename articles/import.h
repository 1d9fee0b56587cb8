// The import job: rebuilds the article tables of the current directory from their import
// texts. For every DBFnnn.TXT (nnn three digits) it creates DBFnnn.DBF and DBFnnn.DBT
// afresh with the article layout and appends every record the text holds, each with a new
// RECORD_ID (engine/uniquename.h).
//
// A table is built aside under a name the door never looks at and moved into place when it
// is complete, so a missing or unreadable text, a failure half-way or a kill leaves the old
// table as it was (see AsideName). The finished files are byte for byte what building in place gives (the
// memo header names the final table). A target table without write permission is refused
// with DOS code 5 before anything is built.
//
// Failures are run-time errors (RunError), raised before or after the old table was
// replaced, never in between.
#pragma once

#include <string>
#include <string_view>

#include "articles/progress.h"
#include "engine/dbffile.h"

namespace kade {

// The name under which a table is built before it replaces the old one: "~DBF001" for
// DBF001 (files ~DBF001.DBF and ~DBF001.DBT). It matches none of the DBF???.* searches of
// the door and of both programs, and a leftover of a killed import is built over and moved
// away by the next import of the same table.
std::string AsideName(std::string_view table);

// Imports every DBFnnn.TXT of the current directory in name order; returns how many.
unsigned ImportAllTextFiles(JobProgress& progress);

// Rebuilds the table `table` (named without extension, such as DBF001) from `table`.TXT.
TableReport ImportTextFile(std::string_view table, JobProgress& progress);

// Builds the table `target` from the import text `textName` in place, without building
// aside (the reference for the aside build, and for tools). The import builds its aside
// table private (no other program knows it yet: no locks, headers written at the end); the
// default is the shared use every table the door knows gets. The files are the same.
TableReport BuildArticleTable(std::string_view textName, std::string_view target,
                              std::string_view baseName, JobProgress& progress,
                              TableAccess access = TableAccess::kShared);

}  // namespace kade
