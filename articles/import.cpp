#include "articles/import.h"

#include <memory>
#include <string>
#include <vector>

#include "articles/import_text.h"
#include "articles/layout.h"
#include "common/runtime.h"
#include "engine/datafile.h"
#include "engine/dbfcreator.h"
#include "engine/dbftable.h"
#include "engine/uniquename.h"
#include "platform/dos/dos.h"

namespace kade {

namespace {

// An import text opened for reading, closed on every way out.
class TextFile {
 public:
  explicit TextFile(const std::string& name) { CheckIo(dos::Open(name, 0x00, handle_)); }
  ~TextFile() {
    if (handle_ != 0) dos::Close(handle_);
  }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  std::size_t Read(char* buffer, std::size_t size) {
    uint32_t moved = 0;
    CheckIo(dos::Read(handle_, buffer, static_cast<uint32_t>(size), moved));
    return moved;
  }
  // The file's size in bytes.
  uint64_t Size() const {
    uint32_t size = 0;
    CheckIo(dos::FileSize(handle_, size));
    return size;
  }
  void Close() {
    int handle = handle_;
    handle_ = 0;
    CheckIo(dos::Close(handle));
  }

 private:
  int handle_ = 0;
};

// The two files of a table built aside: removed again unless they were moved into place.
class AsideTable {
 public:
  explicit AsideTable(std::string name) : name_(std::move(name)) {}
  ~AsideTable() {
    if (!memoMoved_) dos::Erase(name_ + ".DBT");
    if (!tableMoved_) dos::Erase(name_ + ".DBF");
  }
  AsideTable(const AsideTable&) = delete;
  AsideTable& operator=(const AsideTable&) = delete;

  // Replaces target's files with the aside ones: the memo file first, then the table,
  // so the table the door finds is never older than its memo file.
  void MoveInto(const std::string& target) {
    CheckIo(dos::ReplaceFile(name_ + ".DBT", target + ".DBT"));
    memoMoved_ = true;
    CheckIo(dos::ReplaceFile(name_ + ".DBF", target + ".DBF"));
    tableMoved_ = true;
  }

 private:
  std::string name_;
  bool memoMoved_ = false, tableMoved_ = false;
};

// A table file that exists without write permission may not be replaced, as DOS refuses
// to create over a read-only file.
void RefuseReadOnly(const std::string& name) {
  uint8_t attr = 0;
  if (dos::GetAttributes(name, attr) == 0 && (attr & dos::kReadOnly) != 0)
    RaiseRunError(dos::kAccessDenied);
}

// Field numbers of the article layout, as the creator made the table.
enum Column : int {
  kColArticle = 1, kColRecType, kColItem, kColBuyPrice1, kColTransfer1 = kColBuyPrice1 + 3,
  kColGifName = kColTransfer1 + 5, kColArticleNo, kColWarranty, kColSellPrice, kColStorage,
  kColTax, kColValuta, kColKadeType, kColRecordId,
};
static_assert(kColRecordId == kArticleFieldCount);

void Store(DbfTable& table, const ArticleRecord& r) {
  for (const std::string& line : r.description) table.PutMemoLine(0, line);
  table.BlankRecord();
  table.SaveMemoN(kColArticle);
  table.PutTextN(kColRecType, r.recType);
  table.PutTextN(kColItem, r.item);
  for (int i = 0; i < 3; ++i) table.PutNumberN(kColBuyPrice1 + i, r.buyPrice[static_cast<size_t>(i)]);
  for (int i = 0; i < 5; ++i) table.PutNumberN(kColTransfer1 + i, r.transfer[static_cast<size_t>(i)]);
  table.PutTextN(kColGifName, r.gifName);
  table.PutTextN(kColArticleNo, r.articleNo);
  table.PutNumberN(kColWarranty, r.warranty);
  table.PutTextN(kColSellPrice, r.sellPrice);
  table.PutNumberN(kColStorage, r.storage);
  table.PutNumberN(kColTax, r.tax);
  table.PutTextN(kColValuta, r.valuta);
  table.PutTextN(kColKadeType, r.kadeType);
  table.PutTextN(kColRecordId, UniqueName());
  table.AppendRecord();
  table.ClearMemo();
}

}  // namespace

std::string AsideName(std::string_view table) { return "~" + std::string(table.substr(0, 7)); }

TableReport BuildArticleTable(std::string_view textName, std::string_view target,
                              std::string_view baseName, JobProgress& progress, TableAccess access) {
  TableReport report;
  TextFile text{std::string(textName)};
  {
    DbfCreator creator(target);
    for (const ArticleField& f : kArticleFields) creator.AddField(f.name, f.type, f.length, f.decimals);
    creator.SetBaseName(baseName);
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
    report.cutRecords = reader.CutRecords();
    report.linesAfterCtrlZ = reader.LinesAfterCtrlZ();
    report.lastRecordUnended = reader.LastRecordUnended();
  }  // the table writes its header and closes its files
  text.Close();
  return report;
}

TableReport ImportTextFile(std::string_view table, JobProgress& progress) {
  progress.TableStarted(table);
  std::string name(table);
  RefuseReadOnly(name + ".DBF");
  RefuseReadOnly(name + ".DBT");
  AsideTable aside(AsideName(name));
  TableReport report = BuildArticleTable(name + ".txt", AsideName(name), name, progress, TableAccess::kPrivate);
  // A stopped import leaves the aside files to be removed and the old table in place.
  if (!report.stopped) aside.MoveInto(name);
  report.table = name;
  progress.TableFinished(report);
  return report;
}

unsigned ImportAllTextFiles(JobProgress& progress) {
  progress.JobStarted();
  std::vector<dos::DirEntry> entries;
  CheckIo(dos::FindFiles("DBF???.txt", 0, entries));
  unsigned count = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (DatabaseNumber(entries[i].name)) {
      std::string table = TableNameOf(entries[i].name);
      progress.FileFound(table);
      if (ImportTextFile(table, progress).stopped) break;
      ++count;
    }
    if (i + 1 < entries.size()) progress.Searching();
  }
  progress.JobFinished(count);
  return count;
}

}  // namespace kade
