/*
 * Works out what an import of the current folder would do, without building or moving a table.
 * PreviewImport notes whether an import is running, searches for the texts and adds one entry per
 * text to the preview. Each readable text goes through the same ImportTextReader the import uses,
 * then its target files are checked for what would make the import refuse them. A failure on one
 * text stays in that text's entry, while a failed search ends the preview early.
 */
#include "articles/import_preview.h"

#include "articles/import.h"
#include "articles/layout.h"
#include "articles/progress.h"
#include "engine/dbffile.h"
#include "platform/dos/bytes.h"
#include "platform/dos/dos.h"
#include "platform/dos/file_handle.h"

namespace kade {

namespace {

// Read only, deny none: the door and a running import go on as if nobody looked.
constexpr uint8_t kLookMode = 0x40;

// Reads the text at `hostPath` as the import does; "" or why it cannot be read.
std::string ReadText(const std::string& hostPath, TextPreview& preview) {
  dos::FileHandle file;
  if (uint16_t code = file.Open(hostPath, kLookMode)) return "cannot be read: " + JobErrorText(code);
  uint16_t failed = 0;
  ImportTextReader reader([&](char* buffer, std::size_t size) -> std::size_t {
    uint32_t moved = 0;
    // A failed read is handed to the reader as end of text, and the kept code stops further reads,
    // so records and findings gathered before it still reach the preview.
    if (failed != 0) return 0;
    failed = dos::Read(file.get(), buffer, static_cast<uint32_t>(size), moved);
    return failed != 0 ? 0 : moved;
  });
  ArticleRecord record;
  while (reader.Next(record)) ++preview.records;
  preview.findings = reader.Findings();
  if (failed != 0) return "cannot be read to its end: " + JobErrorText(failed);
  return {};
}

// Why the import could not replace `name`, as it refuses before building; "" when it can.
std::string Unreplaceable(const std::string& name) {
  uint8_t attr = 0;
  // A target whose attributes cannot be had, such as a table not yet there, counts as no obstacle.
  if (dos::GetAttributes(name, attr) != 0) return {};
  if (attr & dos::kDirectory) return name + " is a folder: the import cannot replace it";
  if (attr & dos::kReadOnly) return name + " is read-only: the import would refuse to replace it";
  return {};
}

}  // namespace

std::optional<uint32_t> TableRecordCount(std::string_view name) {
  dos::FileHandle file;
  if (file.Open(name, kLookMode) != 0) return std::nullopt;
  uint8_t header[12] = {};
  uint32_t moved = 0;
  if (dos::Read(file.get(), header, sizeof header, moved) != 0 || moved < sizeof header) return std::nullopt;
  if (!IsAcceptedDbfVersion(header[0])) return std::nullopt;
  // The count is the little-endian number in header bytes 4 to 7: 2C 01 00 00 gives 300.
  return bytes::GetU32(header + 4);
}

bool ImportRunning() {
  if (dos::KindOf(kImportLockName) != dos::EntryKind::kFile) return false;
  dos::FileHandle lock;
  if (lock.Open(kImportLockName, kLookMode, dos::Links::kRefuse) != 0) return false;
  // Tests byte 1 only, since finishing an interrupted move holds just byte 0 and is no import.
  return dos::RegionLocked(lock.get(), 1, 1);
}

ImportPreview PreviewImport() {
  ImportPreview preview;
  preview.importRunning = ImportRunning();
  std::vector<dos::DirEntry> entries, sameName, unfit;
  if (uint16_t code = dos::FindFiles("DBF???.txt", 0, entries, &sameName, &unfit)) {
    preview.failure = "the import texts cannot be searched: " + JobErrorText(code);
    return preview;
  }
  for (const dos::DirEntry& e : unfit) {
    if (!DatabaseNumber(e.name)) continue;
    TextPreview skipped;
    skipped.table = TableNameOf(e.name);
    skipped.text = HostFileName(e.hostPath);
    skipped.imported = false;
    skipped.findings.push_back(UnfitTextFinding(e.hostPath, skipped.table));
    preview.texts.push_back(std::move(skipped));
  }
  for (const dos::DirEntry& e : entries) {
    if (!DatabaseNumber(e.name)) continue;
    TextPreview text;
    text.table = TableNameOf(e.name);
    text.text = HostFileName(e.hostPath);
    text.recordsNow = TableRecordCount(text.table + ".DBF");
    text.failure = ReadText(e.hostPath, text);
    // The first reason found stays: a read failure skips both checks, and a read-only DBF hides
    // the DBT's state.
    for (const char* ext : {".DBF", ".DBT"})
      if (text.failure.empty()) text.failure = Unreplaceable(text.table + ext);
    // Copied before the move below empties `text`; the loop over same-named texts still needs
    // both.
    const std::string kept = text.text, table = text.table;
    preview.texts.push_back(std::move(text));
    for (const dos::DirEntry& other : sameName) {
      if (other.name != e.name) continue;
      TextPreview skipped;
      skipped.table = table;
      skipped.text = HostFileName(other.hostPath);
      skipped.imported = false;
      skipped.findings.push_back(SameNameFinding(kept, table));
      preview.texts.push_back(std::move(skipped));
    }
  }
  return preview;
}

}  // namespace kade
