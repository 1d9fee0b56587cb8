#include "articles/import.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "articles/import_text.h"
#include "articles/layout.h"
#include "common/errorlog.h"
#include "common/refusal.h"
#include "common/utils.h"
#include "engine/convert.h"
#include "engine/datafile.h"
#include "engine/dbfcreator.h"
#include "engine/dbftable.h"
#include "engine/lockretry.h"
#include "engine/uniquename.h"
#include "platform/dos/dos.h"
#include "platform/dos/file_handle.h"
#include "platform/runtime/runtime.h"

namespace kade {

namespace {

// An import text opened for reading, closed on every way out.
class TextFile {
 public:
  explicit TextFile(const std::string& name) { OpenInput(handle_, name); }

  std::size_t Read(char* buffer, std::size_t size) {
    uint32_t moved = 0;
    CheckIo(dos::Read(handle_.get(), buffer, static_cast<uint32_t>(size), moved));
    return moved;
  }
  // The file's size in bytes.
  uint64_t Size() const {
    uint32_t size = 0;
    CheckIo(dos::FileSize(handle_.get(), size));
    return size;
  }
  void Close() { CheckIo(handle_.Close()); }

 private:
  dos::FileHandle handle_;
};

constexpr const char* kTableExt = ".DBF";
constexpr const char* kMemoExt = ".DBT";
// The complete new table, waiting to be moved into place (step 3).
constexpr const char* kCompleteExt = ".NEW";

[[noreturn]] void RefuseEntry(const std::string& name, std::string_view table, dos::EntryKind kind) {
  std::string what = kind == dos::EntryKind::kLink ? "a symbolic link" : "not a regular file";
  throw JobRefused(dos::kAccessDenied, name + " is " + what + ", not a file of the import: the import builds the new " +
                                           std::string(table) + " under that name and never writes through it; " +
                                           "remove " + name + " and import again; " + std::string(table) +
                                           " was left as it was");
}

// Removes a regular leftover of a killed build at `name`; refuses anything else there.
void ClearLeftover(const std::string& name, std::string_view table) {
  dos::EntryKind kind = dos::KindOf(name);
  if (kind == dos::EntryKind::kNone) return;
  if (kind != dos::EntryKind::kFile) RefuseEntry(name, table, kind);
  CheckIo(dos::Erase(name));
}

// The whole-file lock of the table that is about to be replaced, taken as the door's writers
// take it (the region of DbfFile::LockFile, with the engine's retries) and held while the
// new table moves into place: a record the door writes under that lock would otherwise go
// to a file that no longer has the table's name. A table the door keeps locked is refused
// (TableLocked) and left as it was. Nothing to lock when there is no old table.
class OldTableLock {
 public:
  OldTableLock(const std::string& file, const std::string& table) {
    if (dos::KindOf(file) == dos::EntryKind::kNone) return;
    CheckIo(handle_.Open(file, 0x42));
    const int handle = handle_.get();
    uint16_t code = 0;
    RetryLock(kTableLockTries, kTableLockPauseMicros, [&] {
      code = dos::LockRegion(handle, kLockBase, kLockBase - 1);
      return code != dos::kLockViolation;
    });
    // A file system without byte-range locks has nobody to wait for.
    if (code == dos::kInvalidFunction) code = 0;
    if (code == dos::kLockViolation)
      throw TableLocked(table, table +
                                   " is locked by another program (the door writing to it), so its new table was "
                                   "not moved into place; " +
                                   table +
                                   " was left as it was; import it again when the "
                                   "door has let go of it");
    CheckIo(code);
  }
  // Closing the handle lets go of the lock.

 private:
  dos::FileHandle handle_;
};

// The two files of a table built aside: removed again unless the move into place began.
class AsideTable {
 public:
  AsideTable(std::string name, std::string table) : name_(std::move(name)), table_(std::move(table)) {
    ClearLeftover(name_ + kTableExt, table_);
    ClearLeftover(name_ + kMemoExt, table_);
  }
  ~AsideTable() {
    if (memoMoved_) return;  // the next import or listing finishes the move (step 3 done)
    dos::Erase(name_ + kMemoExt);
    dos::Erase(name_ + (complete_ ? kCompleteExt : kTableExt));
  }
  AsideTable(const AsideTable&) = delete;
  AsideTable& operator=(const AsideTable&) = delete;

  // Steps 2 to 5 of the header: the memo file moves first, then the table, so the door
  // never finds a table newer than its memo file; between the two the pending move is
  // marked by the name ~DBFnnn.NEW.
  void MoveInto(const std::string& target) {
    Settle(name_ + kMemoExt, target + kMemoExt);
    Settle(name_ + kTableExt, target + kTableExt);
    OldTableLock locked(target + kTableExt, table_);
    CheckIo(dos::Rename(name_ + kTableExt, name_ + kCompleteExt));
    complete_ = true;
    PollSignals();  // the last point where a stop leaves the old table in place untouched
    CheckIo(dos::ReplaceFile(name_ + kMemoExt, target + kMemoExt));
    memoMoved_ = true;
    CheckIo(dos::ReplaceFile(name_ + kCompleteExt, target + kTableExt));
  }

 private:
  // Gives the built file the owner and mode of the one it replaces and forces it to disk;
  // it is opened without following a link, so what is moved is the file that was built.
  void Settle(const std::string& built, const std::string& old) {
    int handle = 0;
    uint16_t code = dos::Open(built, 0x00, handle, dos::Links::kRefuse);
    if (code == dos::kAccessDenied) RefuseEntry(built, table_, dos::KindOf(built));
    CheckIo(code);
    dos::KeepOwnerAndMode(handle, old);
    code = dos::Commit(handle);
    uint16_t closed = dos::Close(handle);
    CheckIo(code != 0 ? code : closed);
  }

  std::string name_, table_;
  bool complete_ = false, memoMoved_ = false;
};

// A table file that exists without write permission may not be replaced, as DOS refuses
// to create over a read-only file; nor may a folder of that name. Both are refused before
// anything is built, so the move into place never stops half-way for them.
void RefuseUnreplaceable(const std::string& name) {
  uint8_t attr = 0;
  if (dos::GetAttributes(name, attr) == 0 && (attr & (dos::kReadOnly | dos::kDirectory)) != 0)
    RaiseRunError(dos::kAccessDenied);
}

// The tables with a pending move (a ~DBFnnn.NEW), by table name; with `only`, that table's
// alone (compared as DOS compares names).
std::vector<std::string> PendingMoves(std::string_view only = {}) {
  std::vector<dos::DirEntry> entries;
  std::vector<std::string> tables;
  // One table's: whatever is at its name, so that a folder, a pipe or a link there is
  // refused rather than passed over as no move.
  if (!only.empty()) {
    if (MovePending(only)) tables.push_back(TableNameOf(std::string(only)));
    return tables;
  }
  // Every folder's: the files and folders the search shows, and for each table of the
  // folder whatever else is at its name (a pipe, which no search shows).
  if (dos::FindFiles(std::string("~DBF???") + kCompleteExt, dos::kDirectory, entries) != 0) return tables;
  for (const dos::DirEntry& e : entries)
    if (DatabaseNumber(e.name.substr(1))) tables.push_back(TableNameOf(e.name.substr(1)));
  std::vector<dos::DirEntry> tableFiles;
  if (dos::FindFiles(std::string("DBF???") + kTableExt, 0, tableFiles) == 0)
    for (const dos::DirEntry& e : tableFiles)
      if (DatabaseNumber(e.name)) {
        std::string table = TableNameOf(e.name);
        if (std::find(tables.begin(), tables.end(), table) == tables.end() && MovePending(table))
          tables.push_back(std::move(table));
      }
  return tables;
}

[[noreturn]] void RefuseMove(const std::string& table, uint16_t code, const std::string& why) {
  throw JobRefused(code, "an import of " + table + " was stopped while it moved the new table into place, and " +
                             "the move cannot be finished (" + why + "): " + table + ".DBF and " + table +
                             ".DBT may not belong together; import " + table + " again");
}

// Steps 4 and 5 for one table whose move was stopped, with the import lock held.
void FinishMove(const std::string& table, JobProgress& progress) {
  const std::string aside = AsideName(table);
  auto refuse = [&](uint16_t code, const std::string& why) { RefuseMove(table, code, why); };
  const std::string complete = aside + kCompleteExt, memo = aside + kMemoExt;
  if (dos::EntryKind kind = dos::KindOf(complete); kind != dos::EntryKind::kFile)
    refuse(dos::kAccessDenied,
           complete + (kind == dos::EntryKind::kLink ? " is a symbolic link" : " is no file") + "; remove it");
  switch (dos::KindOf(memo)) {
    case dos::EntryKind::kNone:
      break;  // moved before the stop
    case dos::EntryKind::kFile:
      if (uint16_t code = dos::ReplaceFile(memo, table + kMemoExt)) refuse(code, ErrorText(code));
      break;
    default:
      refuse(dos::kAccessDenied, memo + " is no file of the import");
  }
  if (dos::KindOf(table + kMemoExt) != dos::EntryKind::kFile)
    refuse(dos::kFileNotFound, table + kMemoExt + " is missing");
  if (uint16_t code = dos::ReplaceFile(complete, table + kTableExt)) refuse(code, ErrorText(code));
  progress.Notice("finished moving the new " + table + " into place, which an import stopped half-way had left undone");
}

// With the import lock held: every pending move but those of `rebuilt`, tables about to be
// imported anew (ImportTextFile deals with their own).
void FinishMovesLocked(JobProgress& progress, const std::vector<std::string>& rebuilt = {},
                       std::string_view only = {}) {
  for (const std::string& table : PendingMoves(only))
    if (std::find(rebuilt.begin(), rebuilt.end(), table) == rebuilt.end()) FinishMove(table, progress);
}

// Before `table` is imported anew: its pending move is finished, so the table is whole
// should this import fail; where it cannot be, the new import replaces both files anyway,
// and what is left of the stopped one goes.
void SettlePendingMove(const std::string& table, JobProgress& progress) {
  const std::string complete = AsideName(table) + kCompleteExt, memo = AsideName(table) + kMemoExt;
  if (dos::KindOf(complete) == dos::EntryKind::kNone) return;
  try {
    FinishMove(table, progress);
  } catch (const JobRefused&) {
    if (dos::KindOf(complete) != dos::EntryKind::kFile) throw;  // a link: the sysop looks first
    CheckIo(dos::Erase(complete));
    if (dos::KindOf(memo) == dos::EntryKind::kFile) CheckIo(dos::Erase(memo));
    progress.Notice("dropped the new " + table + " that a stopped import could not move into place; " + table +
                    " is imported anew");
  }
}

// Why the lock file cannot be used when something else than a regular file has its name
// (a planted link, a folder); empty otherwise.
std::string LockFileProblem() {
  switch (dos::KindOf(kImportLockName)) {
    case dos::EntryKind::kLink:
      return std::string(kImportLockName) + " is a symbolic link, which the import never follows";
    case dos::EntryKind::kNone:
    case dos::EntryKind::kFile:
      return {};
    default:
      return std::string(kImportLockName) + " is not a regular file";
  }
}

// Byte 1 of the import lock: tried for about a tenth of a second.
constexpr int kImportLockTries = 100;
constexpr int kImportLockPauseMicros = 1000;

// Process-wide: the lock is taken once per process.
int g_lockDepth = 0;

// Field numbers of the article layout, as the creator made the table: each is looked up in
// the layout, with the type the store below gives it, while compiling.
constexpr int kColArticle = ArticleColumn(field::kArticle, 'M');
constexpr int kColRecType = ArticleColumn(field::kRecType, 'C');
constexpr int kColItem = ArticleColumn(field::kItem, 'C');
constexpr int kColBuyPrice[3] = {ArticleColumn(field::kBuyPrice[0], 'N'), ArticleColumn(field::kBuyPrice[1], 'N'),
                                 ArticleColumn(field::kBuyPrice[2], 'N')};
constexpr int kColTransfer[5] = {ArticleColumn(field::kTransfer[0], 'N'), ArticleColumn(field::kTransfer[1], 'N'),
                                 ArticleColumn(field::kTransfer[2], 'N'), ArticleColumn(field::kTransfer[3], 'N'),
                                 ArticleColumn(field::kTransfer[4], 'N')};
constexpr int kColGifName = ArticleColumn(field::kGifName, 'C');
constexpr int kColArticleNo = ArticleColumn(field::kArticleNo, 'C');
constexpr int kColWarranty = ArticleColumn(field::kWarranty, 'N');
constexpr int kColSellPrice = ArticleColumn(field::kSellPrice, 'C');
constexpr int kColStorage = ArticleColumn(field::kStorage, 'N');
constexpr int kColTax = ArticleColumn(field::kTax, 'N');
constexpr int kColValuta = ArticleColumn(field::kValuta, 'C');
constexpr int kColKadeType = ArticleColumn(field::kKadeType, 'C');
constexpr int kColRecordId = ArticleColumn(field::kRecordId, 'C');

// A number into its field as FitNumber gives it: what the reader told of it is what is stored.
void PutNumber(DbfTable& table, int column, double value) {
  const ArticleField& f = kArticleFields[static_cast<std::size_t>(column - 1)];
  table.PutTextN(column, FitNumber(value, f.length, f.decimals).text);
}

void Store(DbfTable& table, const ArticleRecord& r) {
  for (const std::string& line : r.description) table.PutMemoLine(0, line);
  table.BlankRecord();
  table.SaveMemoN(kColArticle);
  table.PutTextN(kColRecType, r.recType);
  table.PutTextN(kColItem, r.item);
  for (size_t i = 0; i < 3; ++i) PutNumber(table, kColBuyPrice[i], r.buyPrice[i]);
  for (size_t i = 0; i < 5; ++i) PutNumber(table, kColTransfer[i], r.transfer[i]);
  table.PutTextN(kColGifName, r.gifName);
  table.PutTextN(kColArticleNo, r.articleNo);
  PutNumber(table, kColWarranty, r.warranty);
  table.PutTextN(kColSellPrice, r.sellPrice);
  PutNumber(table, kColStorage, r.storage);
  PutNumber(table, kColTax, r.tax);
  table.PutTextN(kColValuta, r.valuta);
  table.PutTextN(kColKadeType, r.kadeType);
  table.PutTextN(kColRecordId, UniqueName());
  table.AppendRecord();
  table.ClearMemo();
}

}  // namespace

std::string AsideName(std::string_view table) { return "~" + std::string(table.substr(0, 7)); }

bool MovePending(std::string_view table) {
  return dos::KindOf(AsideName(table) + kCompleteExt) != dos::EntryKind::kNone;
}

ImportLock::ImportLock(Use use) {
  if (g_lockDepth > 0) {  // this process holds it already
    held_ = true;
    ++g_lockDepth;
    return;
  }
  code_ = Take(use);
  if (code_ == 0) {
    held_ = outer_ = true;
    ++g_lockDepth;
    return;
  }
  if (use == Use::kImport) {
    if (code_ == dos::kLockViolation)
      throw JobRefused(code_, "another import runs in this folder (" + CurrentFolderText() + "); nothing was changed");
    if (std::string why = LockFileProblem(); !why.empty())
      throw JobRefused(code_, "the folder's import lock cannot be taken: " + why + "; remove " + kImportLockName +
                                  " and import again; nothing was changed");
    // A lock file another user left without write permission for this one, a folder this
    // user may not write: the sysop is told which file.
    throw JobRefused(code_, "the folder's import lock " + std::string(kImportLockName) + " in " + CurrentFolderText() +
                                " cannot be opened: " + ErrorText(code_) + "; nothing was changed");
  }
}

uint16_t ImportLock::Take(Use use) {
  // The lock file may be removed by the one before us between our open and our lock: then
  // the lock is taken again on the file made anew.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int handle = 0;
    if (uint16_t code = dos::OpenLockFile(kImportLockName, handle)) return code;
    uint16_t code = 0;
    if (use == Use::kImport) {
      // A listing that finished a stopped move holds byte 1 for a moment as it lets go of
      // the lock (to remove the file); an import holds it for its whole run.
      RetryLock(kImportLockTries, kImportLockPauseMicros,
                [&] { return (code = dos::LockRegion(handle, 1, 1)) != dos::kLockViolation; });
      // Byte 0 alone is held by a listing finishing an interrupted move: a moment.
      for (int wait = 0; code == 0 && (code = dos::LockRegion(handle, 0, 1)) == dos::kLockViolation && wait < 500;
           ++wait) {
        code = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    } else {
      code = dos::LockRegion(handle, 0, 1);
    }
    if (code == 0 && !dos::IsSameFile(kImportLockName, handle)) {
      dos::Close(handle);
      continue;
    }
    if (code != 0) {
      dos::Close(handle);
      return code;
    }
    handle_ = handle;
    both_ = use == Use::kImport;
    return 0;
  }
  return dos::kLockViolation;
}

ImportLock::~ImportLock() {
  if (!held_) return;
  --g_lockDepth;
  if (!outer_) return;
  // Only the holder of both bytes may remove the file: nobody else holds any part of it.
  if (!both_) both_ = dos::LockRegion(handle_, 1, 1) == 0;
  if (both_ && dos::IsSameFile(kImportLockName, handle_)) dos::Erase(kImportLockName);
  dos::Close(handle_);
}

void FinishInterruptedMoves(JobProgress& progress, std::string_view only) {
  std::vector<std::string> pending = PendingMoves(only);
  if (pending.empty()) return;
  ImportLock lock(ImportLock::Use::kFinishMoves);
  if (lock.Held()) {
    FinishMovesLocked(progress, {}, only);
    return;
  }
  if (lock.Code() != dos::kLockViolation) {
    std::string why = LockFileProblem();
    RefuseMove(pending.front(), lock.Code(), why.empty() ? ErrorText(lock.Code()) : why);
  }
  // An import runs: the pending move is its own, done in a moment.
  for (int wait = 0; wait < 300 && !pending.empty(); ++wait) {
    PollSignals();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pending = PendingMoves(only);
  }
  if (!pending.empty())
    throw JobRefused(dos::kLockViolation, pending.front() +
                                              " is being replaced by an import that runs in this folder; " +
                                              "try again when the import is done");
}

TableReport BuildArticleTable(std::string_view textName, std::string_view target, std::string_view baseName,
                              JobProgress& progress, TableAccess access) {
  TableReport report;
  TextFile text{std::string(textName)};
  {
    DbfCreator creator(target);
    for (const ArticleField& f : kArticleFields) creator.AddField(f.name, f.type, f.length, f.decimals);
    creator.SetBaseName(baseName);
    if (access == TableAccess::kPrivate) creator.CreateNewOnly();
    creator.Done();
  }
  {
    DbfTable table(target, access);
    table.Open();
    ImportTextReader reader([&text](char* buffer, std::size_t size) { return text.Read(buffer, size); });
    ArticleRecord record;
    const uint64_t textSize = text.Size();
    while (reader.Next(record)) {
      PollSignals();
      Store(table, record);
      progress.RecordDone(++report.records);
      progress.TextRead(reader.Consumed(), textSize);
      if (progress.Cancelled()) {
        report.stopped = true;
        break;
      }
    }
    if (!report.stopped) report.findings = reader.Findings();
  }  // the table writes its header and closes its files
  text.Close();
  return report;
}

TableReport ImportTextFile(std::string_view table, JobProgress& progress, std::string_view text) {
  ImportLock lock(ImportLock::Use::kImport);
  std::string name(table);
  SettlePendingMove(name, progress);
  progress.TableStarted(table);
  RefuseUnreplaceable(name + kTableExt);
  RefuseUnreplaceable(name + kMemoExt);
  AsideTable aside(AsideName(name), name);
  const std::string textName = text.empty() ? name + ".txt" : std::string(text);
  TableReport report = BuildArticleTable(textName, AsideName(name), name, progress, TableAccess::kPrivate);
  // A stopped import leaves the aside files to be removed and the old table in place.
  if (!report.stopped) aside.MoveInto(name);
  report.table = name;
  report.text = text.empty() ? name + ".TXT" : HostFileName(textName);
  for (const ImportFinding& finding : report.findings) progress.Finding(report.text, finding);
  progress.TableFinished(report);
  return report;
}

ImportFinding SameNameFinding(std::string_view kept, std::string_view table) {
  return {0, false,
          "not imported: its name differs only in case from " + std::string(kept) +
              ", which is the one imported into " + std::string(table) + ".DBF"};
}

std::string HostFileName(const std::string& hostPath) { return hostPath.substr(hostPath.rfind('/') + 1); }

ImportFinding UnfitTextFinding(const std::string& hostPath, std::string_view table) {
  std::string what = dos::RefusedEntry(hostPath);
  if (what.empty()) what = "not a file";
  return {0, false, "not imported: it is " + what + ", not a file; " + std::string(table) + " was left as it was"};
}

unsigned ImportAllTextFiles(JobProgress& progress) {
  ImportLock lock(ImportLock::Use::kImport);
  progress.JobStarted();
  std::vector<dos::DirEntry> entries, sameName, unfit;
  CheckIo(dos::FindFiles("DBF???.txt", 0, entries, &sameName, &unfit));
  for (const dos::DirEntry& e : unfit)
    if (DatabaseNumber(e.name))
      progress.Finding(HostFileName(e.hostPath), UnfitTextFinding(e.hostPath, TableNameOf(e.name)));
  std::vector<std::string> rebuilt;
  for (const dos::DirEntry& e : entries)
    if (DatabaseNumber(e.name)) rebuilt.push_back(TableNameOf(e.name));
  FinishMovesLocked(progress, rebuilt);
  unsigned count = 0;
  std::vector<std::string> locked;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (DatabaseNumber(entries[i].name)) {
      std::string table = TableNameOf(entries[i].name);
      progress.FileFound(table);
      for (const dos::DirEntry& other : sameName)
        if (other.name == entries[i].name)
          progress.Finding(HostFileName(other.hostPath), SameNameFinding(HostFileName(entries[i].hostPath), table));
      try {
        if (ImportTextFile(table, progress, entries[i].hostPath).stopped) break;
        ++count;
      } catch (const TableLocked&) {
        locked.push_back(table);  // the others are imported all the same
      }
    }
    if (i + 1 < entries.size()) progress.Searching();
  }
  progress.JobFinished(count);
  if (!locked.empty()) {
    std::string names;
    for (const std::string& table : locked) names += (names.empty() ? "" : ", ") + table;
    const bool one = locked.size() == 1;
    throw TableLocked(locked.front(),
                      names + (one ? " is" : " are") + " locked by another program (the door " + "writing to " +
                          (one ? "it" : "them") + "), so " + (one ? "it was" : "they were") + " left as " +
                          (one ? "it was" : "they were") + "; " + std::to_string(count) + " other import " +
                          (count == 1 ? "text was" : "texts were") + " imported; import again when the door has let go",
                      count);
  }
  return count;
}

}  // namespace kade
