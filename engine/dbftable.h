// DbfTable: the table object the rest of the system uses. A DbfFile (engine/dbffile.h)
// with its memo file, navigation over the records the table shows, a read cache of whole
// records, slots for attached indexes with a master index that steers navigation, and
// simple key expressions.
//
// Reading a table:
//   DbfTable table("DBF001");          // name without extension; reads DBF001.DBF / .DBT
//   table.Open();
//   for (table.GoTo(kMoveFirst); !table.AtEnd(); table.SkipRecords(1)) {
//     std::string name = table.GetText("NAME");     // stored text, untrimmed
//     table.LoadMemo("ARTICLE");
//     for (int i = 1; i <= table.MemoLineCount(); ++i) use(table.MemoLine(i));
//   }
//   // destroying the table closes it (writing the header when records were written)
// Caution: on an empty table GoTo(kMoveFirst) sets both AtEnd() and AtStart().
//
// Adding a record:
//   table.BlankRecord();
//   table.PutText("NAME", "Widget");  table.PutNumber("PRICE", 9.5);
//   table.PutMemoLine(0, "first line");  table.PutMemoLine(0, "second line");
//   table.SaveMemo("ARTICLE");        // writes the memo, stores its block in the field
//   table.AppendRecord();             // writes the record (and the header)
//   table.ClearMemo();
//
// The table owns its MemoFile, its cache and its indexes. Tables with version 0xF5 have no
// memo object: memo operations refuse with error 1016 (engine/engine_errors.h).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dbffile.h"
#include "engine/memofile.h"

namespace kade {

class DbfTable;

// Deleted records are shown like all others while this is true (the start value; the
// programs never change it).
extern bool ShowDeleted;

// A key made of fields: built by ParseKey, kept by an index.
struct KeyDescriptor {
  static constexpr int kMaxFields = 33;
  char type = 'C';  // "C" unless the key is a single unwrapped non-character field
  uint8_t decimals = 0;
  uint16_t length = 0;                        // sum of the field lengths
  std::array<uint16_t, kMaxFields> fields{};  // field numbers; 0 ends the list
};

// The move codes of an index: kMoveNext .. kMoveLast, and the entry it stands on.
constexpr int32_t kMoveCurrentEntry = -5;

// What an index must offer to be attached to a table. No index type exists yet; the table
// calls these so that one can be added without changing the table.
class TableIndex {
 public:
  virtual ~TableIndex() = default;
  virtual DbfTable* Owner() = 0;
  virtual const KeyDescriptor& Key() const = 0;
  // Record number of an equal key, or 0 (the index then stands on the next greater key or
  // at its end).
  virtual int32_t Find(const std::string& key) = 0;
  // Record number for kMoveNext, kMovePrevious, kMoveFirst, kMoveLast, kMoveCurrentEntry;
  // 0 when there is none.
  virtual int32_t Move(int32_t code) = 0;
  virtual bool AtStart() const = 0;
  virtual bool AtEnd() const = 0;
  // The table's current record was appended (isNew) or rewritten with this key.
  virtual void KeyChanged(const std::string& key, bool isNew) = 0;
};

class DbfTable : public DbfFile {
 public:
  static constexpr int kMaxIndexes = 64;
  static constexpr uint32_t kCacheBytes = 262144;

  // name: the table name without extension. Reads the table (DbfFile) and, for versions
  // 0x83 and 0x8B, constructs the memo file of the same name (a missing one reports
  // (2, 6101)). access: shared, or private for a table no other program knows yet (both
  // files; see TableAccess).
  explicit DbfTable(std::string_view name, TableAccess access = TableAccess::kShared);
  // Done: Close, then the memo object and the DbfFile part.
  ~DbfTable() override;

  // ---- DbfFile operations ----
  // Opens the table and its memo file. Does not move: call GoTo(kMoveFirst) next.
  void Open() override;
  // Closes the memo file, destroys the indexes and the cache, then closes the table.
  void Close() override;
  // Reads through the cache when it is on; other reads go to the file.
  void Read(int32_t position, void* buffer, uint32_t count) override;
  // Writes to the file and empties the cache.
  void Write(int32_t position, const void* buffer, uint32_t count) override;
  void WriteAtEnd(const void* buffer, uint32_t count, uint32_t back) override;
  // As DbfFile, then tells every attached index.
  void AppendRecord() override;
  void WriteRecord(int32_t n) override;
  // As DbfFile for a record number; a move goes on to the next record shown (through the
  // master index when there is one).
  int32_t GoTo(int32_t n) override;

  // ---- Operations (virtual, in slot order) ----
  // Through the master index: goes to the record with an equal key. Without a master index
  // nothing moves and the result is false. Returns Found().
  virtual bool Seek(const std::string& key);
  // As Seek, but stands on the next greater key when there is no equal one.
  virtual bool SeekNear(const std::string& key);
  // Fills key from an expression such as "STR(PRICE)+NAME" or "DTOS(DATE)+NAME": terms
  // joined by "+", each a field name, optionally wrapped in STR(, DTOC( or DTOS(. A key
  // starting with an unwrapped numeric or date field keeps only that field. A name that is
  // not a field reports (1006, 2101).
  virtual void ParseKey(std::string_view expression, KeyDescriptor& key);
  // The stored texts of the key's fields, concatenated.
  virtual std::string BuildKey(const KeyDescriptor& key);
  // n = 0 appends a line to the memo being built; n >= 1 inserts before line n.
  virtual void PutMemoLine(int n, std::string_view text);
  // The read cache: up to kCacheBytes of whole records read at once; with it the memo
  // file's read-ahead (MemoFile::SetReadAhead), for walking the records and their memos.
  virtual void SetCache(bool on);
  // True when every record of the file up to the count, deleted ones included, holds the
  // very text of the first record in each of the fields (numbered; false for a number that
  // is no field): then so does every record a walk shows, whatever it passes over. Read
  // straight from the file, in parts side by side, without moving from the current record.
  // False without looking when an index is the master, since it may show other records.
  bool SameTextInEveryRecord(std::initializer_list<int> fields);
  // Moves n shown records forward (n > 0) or back. Past the last (first) record the buffer
  // holds the last (first) record and AtEnd() (AtStart()) is set. Without a master index
  // the count last worked out is used: records another program appended are reached after
  // GoTo(kMoveLast), GoTo of a number beyond the count or UpdateHeader.
  virtual void SkipRecords(int32_t n);
  // Status values from a user of the table; ignored here.
  virtual void StatusEvent(int32_t a, int32_t b, int32_t c);
  // True when the record in the buffer is shown: not deleted, or ShowDeleted.
  virtual bool IsVisible();

  // ---- Memo operations ----
  // Loads the memo of the named M field (blank field: no memo, 0 lines). A missing or
  // non-memo field reports (1004, 2102).
  void LoadMemo(std::string_view fieldName);
  // LoadMemo of field n (from 1), for a job that looked the field up once; a number that is
  // no field reports as a missing name does.
  void LoadMemoN(int n);
  // Line n of the loaded memo, from 1 (outside the lines: the list's error 213).
  std::string MemoLine(int n);
  // MemoLine without a copy, valid until the memo lines change.
  std::string_view MemoLineView(int n);
  int MemoLineCount();
  // Empties the memo lines.
  void ClearMemo();
  // Writes the memo lines to the memo file and stores the block number in the field (the
  // record itself is written by AppendRecord / SaveRecord afterwards). A missing or
  // non-memo field reports (1004, 2104).
  void SaveMemo(std::string_view fieldName);
  void SaveMemoN(int n);
  // The memo object, null without one.
  MemoFile* Memo() { return memo_.get(); }

  // ---- Indexes ----
  // Attaches an index in the first free slot; returns the slot (1..64), 0 when all are
  // taken (the index is then destroyed).
  int AttachIndex(std::unique_ptr<TableIndex> index);
  // Makes the index in slot n the master (0: none).
  void SetMasterIndex(int slot);
  TableIndex* MasterIndex() const { return master_; }
  TableIndex* Index(int slot) const;
  // Attached indexes; -1 when none.
  int IndexCount() const { return indexCount_; }

  // ---- Fields ----
  bool Found() const { return found_; }
  bool CacheOn() const { return cacheOn_; }
  uint32_t CacheSize() const { return static_cast<uint32_t>(cache_.size()); }
  int CacheRecords() const { return cacheRecords_; }

 protected:
  // For derived classes whose Error must see the failures of loading: the derived
  // constructor calls LoadTable() in its body.
  DbfTable(std::string_view name, Deferred, TableAccess access = TableAccess::kShared);
  // Reads the table and constructs the memo object.
  void LoadTable();

 private:
  // The memo field for LoadMemo / SaveMemo: null (and reported) when missing or not M, or
  // when the table has no memo object.
  const FieldDescriptor* MemoField(const FieldDescriptor* field, uint16_t context);
  void SaveMemoOf(const FieldDescriptor* field);
  void LoadMemoOf(const FieldDescriptor* field);
  void TellIndexes(bool isNew);
  void DropIndexes();
  bool SeekKey(const std::string& key, bool near);

  std::string tableName_;
  int indexCount_ = -1;
  TableIndex* master_ = nullptr;
  std::array<std::unique_ptr<TableIndex>, kMaxIndexes> indexes_;
  std::unique_ptr<MemoFile> memo_;
  int64_t cacheStart_ = -1;
  int64_t cacheEnd_ = 0;
  std::vector<uint8_t> cache_;
  uint32_t cacheFill_ = 0;  // bytes of cache_ the last fill brought
  int cacheRecords_ = 0;
  bool cacheOn_ = false;
  bool found_ = false;
};

}  // namespace kade
