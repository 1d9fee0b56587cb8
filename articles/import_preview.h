// A look at what an import of the current folder would do, without doing any of it: every
// import text the import would take is read through the import's own reader, so the
// findings are the ones the import tells (articles/import_text.h), and the record count of
// every table it would replace is read from the table's header. Nothing is written,
// locked or created (kademgr import --dry-run, and the folder check).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "articles/import_text.h"

namespace kade {

// What the import would do with one text.
struct TextPreview {
  std::string text;   // the text's file name as the folder has it
  std::string table;  // DBF001
  // The table's record count now; none when there is no table yet (or its header is
  // not one of a table).
  std::optional<uint32_t> recordsNow;
  uint32_t records = 0;  // the records the import would store
  ImportFindings findings;
  bool imported = true;  // false for a text the import passes over (a same-name text)
  // Why the import would fail on this text (it cannot be read, the table may not be
  // replaced); "" when it would not.
  std::string failure;
};

struct ImportPreview {
  std::vector<TextPreview> texts;
  // Another import holds the folder's import lock now: its tables are being replaced,
  // and an import started now would be refused.
  bool importRunning = false;
  // The folder's texts could not be searched: why ("" when they could).
  std::string failure;
};

// Reads every DBFnnn.TXT of the current folder in name order, as ImportAllTextFiles takes
// them. A read error of a text is its `failure`, not a run-time error.
ImportPreview PreviewImport();

// True when an import holds the import lock of the current folder now. Looks at the lock
// without taking it (and creates no lock file).
bool ImportRunning();

// The record count in the header of the table file `name` (DBF001.DBF); none when it is
// missing or cannot be read as a table header.
std::optional<uint32_t> TableRecordCount(std::string_view name);

}  // namespace kade
