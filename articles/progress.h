// Progress of the long database jobs (import, listing, extraction). The jobs themselves
// never touch the screen: they report to a JobProgress. The dialogs use the console
// implementations of jobs/console_progress.h; the batch commands use BatchProgress
// (batch/batch_progress.h), which prints plain lines on stderr.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "articles/import_text.h"

namespace kade {

// What one table gave.
struct TableReport {
  std::string table;        // the name without extension, such as DBF001
  uint32_t records = 0;     // records imported, listed or extracted
  std::string text;         // import: the import text's file name, as the folder has it
  ImportFindings findings;  // import: what the text's reader told, in line order
  bool stopped = false;     // import: stopped on request; the old table was kept
  std::string style;        // listing: KADETYPE of the first record, trailing blanks removed
  bool written = true;      // listing: false when the style wrote nothing
};

class JobProgress {
 public:
  virtual ~JobProgress() = default;
  // The job begins.
  virtual void JobStarted() {}
  // The directory search goes on to the next file.
  virtual void Searching() {}
  // The search found a file the job takes (its name without extension).
  virtual void FileFound(std::string_view table) { (void)table; }
  // Work on one table begins.
  virtual void TableStarted(std::string_view table) { (void)table; }
  // One record was written (its record number).
  virtual void RecordDone(uint32_t recordNumber) { (void)recordNumber; }
  // The import has read `bytesRead` of its text's `bytesTotal` bytes (after each record).
  virtual void TextRead(uint64_t bytesRead, uint64_t bytesTotal) { (void)bytesRead, (void)bytesTotal; }
  // Asked by the import after every record: true stops it there. The table being built is
  // dropped, the old one stays as it was, and no further text is imported.
  virtual bool Cancelled() { return false; }
  virtual void TableFinished(const TableReport& report) { (void)report; }
  // The job is done with `count` tables.
  virtual void JobFinished(unsigned count) { (void)count; }
  // Import: input of the text `file` (a file name) that is not stored as written, or a
  // note on it (articles/import_text.h). Told as soon as it is known: a table's findings
  // when the table is done, a text passed over at once. The findings of a table are also
  // in its report.
  virtual void Finding(std::string_view file, const ImportFinding& finding) { (void)file, (void)finding; }
  // A remark on the folder apart from the tables' own messages (a file passed over, an
  // interrupted import finished); a sentence starting in lower case, without a full stop.
  virtual void Notice(std::string_view text) { (void)text; }
};

// The texts of the manager's resource strings, by key.
using TextSource = std::function<std::string(uint16_t key)>;

// The text of a run-time error's code for a batch message: the engine's own text for its
// codes (1001 and up), the run time's text for DOS and run-time codes.
std::string JobErrorText(uint16_t code);

// For a batch message about the table `table` (a path, with or without ".DBF"): "; its memo
// file DBF001.DBT is missing" when the job failed with DOS code 2 on a table file without
// its memo file, "; its memo file DBF001.DBT is damaged" when it failed with an engine code
// of a damaged memo; otherwise "". CP437, like the other parts of a batch sentence (see
// batch/batchjob.h).
std::string MemoFileNote(uint16_t code, std::string_view table);

}  // namespace kade
