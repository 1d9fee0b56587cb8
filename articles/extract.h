// The two extractions of kadeext: a door article table, or a Xarvo article table, written
// as an import-text file NAME.CVT (the table's name without folder and extension) into the
// directory that is current when the extraction starts. The manager's import reads it back
// (copied as DBFnnn.TXT).
//
// The table is read through work area 1 from its own directory, which is current while it
// is read; the directory that was current before is current again afterwards, also after a
// failure. The .CVT file is written aside and replaces an old one only when it is complete.
// Failures (a file that is not a table, a name that does not end in .DBF included, a missing
// numeric field, an unwritable directory) are run-time errors (RunError).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "articles/progress.h"

namespace kade {

struct ExtractResult {
  std::string createdFile;  // full path of the .CVT file written
  uint32_t records = 0;
  // Lines written changed so that the import reads them back as they were meant: CR, LF
  // or Ctrl-Z inside a text made blanks, a plain line beginning with "@" given a blank
  // before it (articles/import_text.h).
  uint32_t changedLines = 0;
  // Door tables: records whose VALUTA or KADETYPE differs from the first record's. The
  // import text carries the first record's values, so these records get them on import.
  uint32_t otherValuta = 0, otherKadeType = 0;
};

// The notes for a result worth telling the sysop, each short enough for a message row of
// the extraction dialog (53 columns); none for a plain extraction.
std::string ChangedLinesNote(const ExtractResult& result);
std::string DifferingKeysNote(const ExtractResult& result);

// A door article table (DBFnnn.DBF): carried keys once where every record shares them,
// per record otherwise; every field but RECORD_ID.
ExtractResult ExtractDoorDatabase(std::string_view path, JobProgress& progress);

// A Xarvo table (XARVO.DBF): CATEGORY, COST, MARKUP, NOMENCLA, MANUFACTU, VENDER, WEIGHT,
// STOCKNO and GIFNAME become a door article in MEMO style without tax and warranty, sold
// at COST x MARKUP + COST in "$".
ExtractResult ExtractXarvoDatabase(std::string_view path, JobProgress& progress);

// True when the file name ends in ".DBF" (case-blind). The engine opens NAME.DBF for the
// table NAME, so any other name would make the extraction read another file than the one
// chosen (DBF001.BAK would read DBF001.DBF): such a name is refused as not a table.
bool IsTableFileName(std::string_view path);

// The .CVT name for a table path: "c:\door\dbf001.dbf" -> "DBF001.CVT".
std::string OutputNameFor(std::string_view path);

}  // namespace kade
