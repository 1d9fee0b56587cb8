// The import job: rebuilds the article tables of the current directory from their import
// texts. For every DBFnnn.TXT (nnn three digits) it creates DBFnnn.DBF and DBFnnn.DBT
// afresh with the article layout and appends every record the text holds, each with a new
// RECORD_ID (engine/uniquename.h).
//
// One import at a time per folder: the import holds the folder's import lock (ImportLock)
// from start to end, in the batch command and in the dialog alike; a second one is refused
// at once (JobRefused, code 33) and changes nothing.
//
// A table is built aside under a name the door never looks at and moved into place when it
// is complete, so a missing or unreadable text, a failure half-way or a kill leaves the old
// table as it was. The finished files are byte for byte what building in place gives (the
// memo header names the final table), and they get the owner, group and permissions of the
// files they replace. The steps, each one safe to be stopped after (docs/formats/import.md):
//
//   1. ~DBF001.DBF and ~DBF001.DBT are created new (never through a link: a link or other
//      entry at either name is refused with a message, a regular leftover of a killed
//      build is removed first) and filled; nothing refers to them yet.
//   2. Both get the old files' owner and mode and are forced to disk.
//   3. ~DBF001.DBF is renamed ~DBF001.NEW: from here on the new table is complete, and the
//      move into place is pending.
//   4. ~DBF001.DBT replaces DBF001.DBT.
//   5. ~DBF001.NEW replaces DBF001.DBF.
//
// After a stop between 3 and 5 (the door would pair the old table with the new memo file
// after 4) the next import or listing of the folder finishes steps 4 and 5 before it reads
// any table (FinishInterruptedMoves), and an extraction before it reads that table, or, when
// it cannot, refuses with a sentence that tells the sysop to import that table again. No file is written after it was
// moved into place. A target table without write permission is refused with DOS code 5 before anything is built. Before
// step 3 the old table's whole-file lock is taken as the door's writers take it, with the engine's retries, and held
// until step 5: while the door keeps it, the new table is dropped, the old one stays, and TableLocked names it
// (ImportAllTextFiles goes on with the other tables and raises it at the end).
//
// Failures are run-time errors (RunError; JobRefused with a sentence where the sysop has
// something to do).
#pragma once

#include <string>
#include <string_view>

#include "articles/progress.h"
#include "common/refusal.h"
#include "engine/dbffile.h"

namespace kade {

// An import that left a table as it was because another program (the door) kept the
// table's whole-file lock while the new table waited to be moved into place.
class TableLocked : public JobRefused {
 public:
  TableLocked(std::string table, std::string sentence, unsigned imported = 0)
      : JobRefused(dos::kLockViolation, std::move(sentence)), table_(std::move(table)), imported_(imported) {}
  // The first table left locked.
  const std::string& table() const { return table_; }
  // How many other tables the import replaced (ImportAllTextFiles).
  unsigned imported() const { return imported_; }

 private:
  std::string table_;
  unsigned imported_;
};

// The name under which a table is built before it replaces the old one: "~DBF001" for
// DBF001 (files ~DBF001.DBF, ~DBF001.DBT and, complete, ~DBF001.NEW). It matches none of
// the DBF???.* searches of the door and of both programs; a leftover of a killed build is
// removed by the next import of the same table.
std::string AsideName(std::string_view table);

// The file whose locks make the import of a folder exclusive: not a valid 8.3 name, so no
// directory search of the door or of the programs sees it.
inline constexpr const char* kImportLockName = "~KADEIMP.LOCK";

// The import lock of the current folder, held while the object lives (and taken once per
// process: an inner lock while an outer one is held holds nothing more). Two byte-range locks
// of the lock file: an import holds byte 1 for its whole run and byte 0 too; finishing an
// interrupted move holds byte 0 only, for a moment, and an import that finds just byte 0
// taken waits for it a few seconds. The lock file is removed by the holder of both bytes
// when it lets go; a kill leaves nothing held.
class ImportLock {
 public:
  enum class Use { kImport, kFinishMoves };
  // kImport: takes the lock or raises JobRefused (33, "another import runs in this folder").
  // kFinishMoves: tries once; Held() tells whether it got it, Code() why not (33 for an
  // import that runs, another DOS code when the lock file cannot be made, a read-only folder).
  explicit ImportLock(Use use);
  ~ImportLock();
  ImportLock(const ImportLock&) = delete;
  ImportLock& operator=(const ImportLock&) = delete;
  bool Held() const { return held_; }
  uint16_t Code() const { return code_; }

 private:
  uint16_t Take(Use use);
  int handle_ = 0;
  bool held_ = false, outer_ = false, both_ = false;
  uint16_t code_ = 0;
};

// True when a move of `table` into place is under way or was stopped (its ~DBFnnn.NEW, or
// anything else at that name, is there).
bool MovePending(std::string_view table);

// Finishes the moves of imports of this folder that were stopped between steps 3 and 5
// above (one ~DBFnnn.NEW each), telling `progress` of each. Done without the import lock
// only when it can be taken; while an import runs its own move is waited for a moment.
// Raises JobRefused naming the table when a move cannot be finished: the table must then be
// imported again. With `only` (a table name such as DBF001) just that table's move: for a
// reader of one table, which has no business with the others.
void FinishInterruptedMoves(JobProgress& progress, std::string_view only = {});

// What the import tells of a second text whose name differs only in case from `kept`, the
// text it imports into `table`: the second is not imported.
ImportFinding SameNameFinding(std::string_view kept, std::string_view table);

// The file name of a host path (what follows its last '/'), for naming an import text as the
// host spells it.
std::string HostFileName(const std::string& hostPath);

// The finding of an entry at an import text's name that is no file (a named pipe, a device,
// a socket at `hostPath`): it is not read, so nothing can block on it, and its table stays.
ImportFinding UnfitTextFinding(const std::string& hostPath, std::string_view table);

// Imports every DBFnnn.TXT of the current directory in name order; returns how many. A
// second text whose name differs only in case (dbf001.txt beside DBF001.TXT) is not
// imported, and `progress` is told so.
unsigned ImportAllTextFiles(JobProgress& progress);

// Rebuilds the table `table` (named without extension, such as DBF001) from `table`.TXT,
// or from the text file `text` when given (a host path).
TableReport ImportTextFile(std::string_view table, JobProgress& progress, std::string_view text = {});

// Builds the table `target` from the import text `textName` in place, without building
// aside (the reference for the aside build, and for tools). The import builds its aside
// table private (no other program knows it yet: no locks, headers written at the end); the
// default is the shared use every table the door knows gets. The files are the same.
TableReport BuildArticleTable(std::string_view textName, std::string_view target, std::string_view baseName,
                              JobProgress& progress, TableAccess access = TableAccess::kShared);

}  // namespace kade
