/*
 * Adds record navigation, a read cache, memo access and index upkeep on top of DbfFile. Reads and
 * writes pass through the overridden Read and Write, so the base class uses the cache without
 * knowing it, and a write empties it. Moves end in DbfFile::GoTo; with a master index set, the
 * index first turns a move code into a record number. atEnd_ and atStart_ carry the outcome of a
 * move between GoTo, SkipRecords and SeekKey. Memo fields hold a block number as text, which leads
 * to the lines kept in memo_.
 */
#include "engine/dbftable.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "common/utils.h"
#include "engine/convert.h"
#include "engine/engine_errors.h"
#include "engine/teardown.h"
#include "platform/dos/dos.h"
#include "platform/runtime/worker.h"

namespace kade {

// One switch for all tables: IsVisible reads it afresh at each check, so a change takes effect on
// the next move.
bool ShowDeleted = true;

namespace {

// Reported by the memo line getters when the table has no memo object.
constexpr uint16_t kListIndexError = 213;

// The block number a memo field holds (0 for a blank field).
// The block number a memo field holds, read in place.
int32_t MemoBlockOf(std::string_view text) { return TextToInt(TrimRightView(text)); }

}  // namespace

// ---- Construction ----------------------------------------------------------------------------

DbfTable::DbfTable(std::string_view name, Deferred, TableAccess access)
    : DbfFile(name, Deferred{}, access), tableName_(name) {}

// LoadTable runs inside this constructor, so a virtual call made during loading reaches DbfTable's
// version, not that of a derived class. The Deferred constructor exists for that case.
DbfTable::DbfTable(std::string_view name, TableAccess access) : DbfTable(name, Deferred{}, access) { LoadTable(); }

// The header comes first because the version it yields decides whether there is a memo file.
// Without a table file no memo object is made.
void DbfTable::LoadTable() {
  LoadHeader();
  if (state_ == kDbfNoFile) return;
  if (version_ == kDbfMemo || version_ == kDbfMemo4) {
    // The memo's failures are the table's: they go through the table's Error.
    memo_ = std::make_unique<MemoFile>(
        tableName_, version_, [this](uint16_t code, uint16_t context) { Error(code, context); },
        access_ == TableAccess::kPrivate);
  }
}

// The memo holds a callback into this table, so it is destroyed here, while the table's other
// members still exist.
DbfTable::~DbfTable() {
  CloseFromDestructor([this] { DbfTable::Close(); });
  memo_.reset();
  hasMemo_ = false;
}

void DbfTable::Open() {
  // The state is noted before the base class changes it. The memo is opened only when this call
  // took the table from closed to open, so a repeated Open leaves it alone.
  bool wasClosed = state_ == kDbfClosed;
  DbfFile::Open();
  if (wasClosed && state_ == kDbfOpen && memo_) memo_->Open();
}

// Indexes do not survive a Close: after opening again they must be attached anew and a master
// chosen, and the cache switched on again.
void DbfTable::Close() {
  if (memo_) memo_->Close();
  DropIndexes();
  SetCache(false);
  DbfFile::Close();
}

// ---- Cache -------------------------------------------------------------------------------

void DbfTable::SetCache(bool on) {
  // Switching on a cache that is already on keeps its contents. Switching off always runs through,
  // which also releases the memory.
  if (on && cacheOn_) return;
  if (memo_) memo_->SetReadAhead(on && recordLength_ != 0);
  if (!on) {
    cache_.clear();
    cache_.shrink_to_fit();
    cacheOn_ = false;
    cacheStart_ = -1;
    cacheFill_ = 0;
    cacheRecords_ = 0;
    return;
  }
  // A record length of 0 would make the division below fail, so the cache stays off.
  if (recordLength_ == 0) return;
  // The host always has that much to spare.
  uint32_t size = kCacheBytes - kCacheBytes % recordLength_;
  // The size is a whole number of records: at 100 bytes each, 262144 is cut by 44 to 262100, which
  // is 2621 records. A record longer than kCacheBytes would give 0, so room for one is made.
  if (size < recordLength_) size = recordLength_;
  cache_.assign(size, 0);
  cacheStart_ = -1;
  cacheFill_ = 0;
  cacheRecords_ = static_cast<int>(size / recordLength_);
  cacheOn_ = true;
}

// Serves record reads from one window of the file, cacheStart_ to cacheStart_ + cacheFill_.
// Positions before headerLength_ bypass the cache. A position outside the window refills it
// starting exactly there, so walking forward gains most and walking backward refills often.
void DbfTable::Read(int32_t position, void* buffer, uint32_t count) {
  if (!cacheOn_ || cache_.empty() || position < headerLength_) {
    DataFile::Read(position, buffer, count);
    return;
  }
  int64_t at = position;
  if (cacheStart_ < 0 || at < cacheStart_ || at > cacheEnd_) {
    ReadAhead(position, cache_, static_cast<uint32_t>(cache_.size()));
    cacheFill_ = BytesMoved();
    cacheStart_ = at;
    // The last position at which a whole record still fits. With start 1000, records of 100 bytes
    // and a fill of 262100, it is 263000; a read at 263100 refills.
    cacheEnd_ = at + cacheFill_ - recordLength_;
  }
  // Still true after a refill when the file gave less than one whole record. Nothing is copied and
  // 0 bytes are reported; the next read there tries the file again.
  if (at > cacheEnd_) {
    bytesMoved_ = 0;
    return;
  }
  auto offset = static_cast<uint32_t>(at - cacheStart_);
  // The offset is at most cacheFill_ less one record, so the subtraction cannot wrap. A count
  // reaching past the window is cut, and bytesMoved_ tells how much came.
  uint32_t moved = std::min(count, cacheFill_ - offset);
  std::memcpy(buffer, cache_.data() + offset, moved);
  bytesMoved_ = moved;
  position_ = static_cast<uint32_t>(at + moved);
}

void DbfTable::Write(int32_t position, const void* buffer, uint32_t count) {
  DataFile::Write(position, buffer, count);
  // Marks the window as empty but keeps the buffer and cacheOn_, so the next record read fetches
  // fresh bytes.
  cacheStart_ = -1;
}

void DbfTable::WriteAtEnd(const void* buffer, uint32_t count, uint32_t back) {
  DataFile::WriteAtEnd(buffer, count, back);
  cacheStart_ = -1;
}

// ---- Writing -----------------------------------------------------------------------------

void DbfTable::TellIndexes(bool isNew) {
  if (indexCount_ <= 0) return;
  for (auto& index : indexes_) {
    // The key is built from the record buffer, so this must run while the buffer still holds the
    // record just written.
    if (index) index->KeyChanged(BuildKey(index->Key()), isNew);
  }
}

void DbfTable::AppendRecord() {
  DbfFile::AppendRecord();
  TellIndexes(true);
}

void DbfTable::WriteRecord(int32_t n) {
  // A number outside 1..recordCount_ means a new record. AppendRecord tells the indexes itself,
  // hence the return before the second TellIndexes.
  if (n > recordCount_ || n <= 0) {
    AppendRecord();
    return;
  }
  DbfFile::WriteRecord(n);
  TellIndexes(false);
}

// ---- Navigation --------------------------------------------------------------------------

bool DbfTable::IsVisible() { return !deleted_ || ShowDeleted; }

void DbfTable::StatusEvent(int32_t, int32_t, int32_t) {}

// Repeats a move until it lands on a shown record or an edge. A positive n is taken as it is,
// shown or not. With deleted records hidden and 9 and 10 of 10 deleted, kMoveLast tries 10, then
// goes on with kMovePrevious to 9 and 8.
int32_t DbfTable::GoTo(int32_t n) {
  atEnd_ = atStart_ = false;
  int32_t follow = n == kMoveFirst ? kMoveNext : n == kMoveLast ? kMovePrevious : n;
  int32_t move = n;
  for (;;) {
    int32_t target = move;
    if (master_ != nullptr && move < 0) {
      bool cacheWasOn = cacheOn_;
      cacheOn_ = false;  // moves through an index do not read ahead
      target = master_->Move(move);
      atEnd_ = master_->AtEnd();
      atStart_ = master_->AtStart();
      // An index that returns no record and reports no edge would keep the loop going, so the edge
      // is set from the direction of the move.
      if (target <= 0 && !atEnd_ && !atStart_) {
        (move == kMovePrevious || move == kMoveLast ? atStart_ : atEnd_) = true;
      }
      // At an edge no record is read, and the buffer keeps what it held.
      if (!atEnd_ && !atStart_) DbfFile::GoTo(target);
      cacheOn_ = cacheWasOn;
    } else if (!atEnd_ && !atStart_) {
      DbfFile::GoTo(target);
    }
    if (n > 0 || atEnd_ || atStart_ || IsVisible()) break;
    move = follow;
  }
  return currentRecord_;
}

void DbfTable::SkipRecords(int32_t n) {
  if (n == 0) return;
  int32_t direction = n > 0 ? kMoveNext : kMovePrevious;
  int32_t edge = n > 0 ? kMoveLast : kMoveFirst;
  int32_t target = currentRecord_;
  atEnd_ = atStart_ = false;
  if (master_ != nullptr) {
    // Counted in 64 bits, since negating the lowest int32_t would overflow.
    int64_t steps = n > 0 ? int64_t{n} : -int64_t{n};
    for (int64_t i = 0; i < steps && !atEnd_ && !atStart_; ++i) {
      int32_t r = master_->Move(direction);
      if (r > 0) {
        target = r;
        atEnd_ = master_->AtEnd();
        atStart_ = master_->AtStart();
      } else {
        // The index has run out, so it is put back on its last or first entry and that record is
        // loaded below.
        target = master_->Move(edge);
        (n > 0 ? atEnd_ : atStart_) = true;
      }
    }
  } else {
    // At record 8 of 10, skipping 5 gives 13: atEnd_ is set and the target becomes 10. The lower
    // bound is applied last, so an empty table gives 1.
    int64_t t = int64_t{currentRecord_} + n;
    atEnd_ = t > recordCount_;
    atStart_ = t < 1;
    t = std::min<int64_t>(t, recordCount_);
    t = std::max<int64_t>(t, 1);
    target = static_cast<int32_t>(t);
  }
  if (atEnd_ || atStart_) {
    // GoTo clears both flags when it starts, so they are kept aside and merged back afterwards.
    bool end = atEnd_, start = atStart_;
    if (target > 0) GoTo(target);
    atEnd_ = atEnd_ || end;
    atStart_ = atStart_ || start;
    return;
  }
  // GoTo with a record number does not pass over hidden records, so the loop below moves on in the
  // direction of the skip.
  GoTo(target);
  while (!IsVisible() && !atEnd_ && !atStart_) GoTo(direction);
}

bool DbfTable::SameTextInEveryRecord(std::initializer_list<int> fields) {
  if (master_ != nullptr || recordLength_ == 0 || !IsOpen()) return false;
  std::vector<const FieldDescriptor*> asked;
  for (int n : fields) {
    const FieldDescriptor* f = n > 0 ? FieldN(n) : nullptr;
    if (f == nullptr || f->offset + f->Length() > recordLength_) return false;
    asked.push_back(f);
  }
  const uint32_t length = recordLength_;
  const int64_t records = recordCount_;
  if (records <= 0) return true;
  // Keeps each file offset used below within 31 bits.
  if (headerLength_ + uint64_t(records) * length > 0x7FFFFFFFull) return false;
  WriteGathered();
  // The file is read straight, in parts side by side (the copying from the page cache is
  // what takes the time): a part that cannot be read whole says "not the same", and the
  // walk then tells what it shows.
  std::vector<uint8_t> first(length);
  uint32_t moved = 0;
  if (dos::PeekAt(handle_, headerLength_, first.data(), length, moved) != dos::kOk || moved != length) return false;
  std::atomic<bool> differs{false};
  const int handle = handle_;
  const uint32_t header = headerLength_;
  // Compares the asked fields of records from..to-1 with the first record. Each call has its own
  // buffer; what the threads share is read-only except differs, which also lets one part stop the
  // others early.
  auto scan = [&](int64_t from, int64_t to) {
    const uint32_t perStretch = std::max<uint32_t>(1, kCacheBytes / length);
    std::vector<uint8_t> stretch(size_t{perStretch} * length);
    for (int64_t record = from; record < to && !differs.load(std::memory_order_relaxed); record += perStretch) {
      const auto count = static_cast<uint32_t>(std::min<int64_t>(perStretch, to - record));
      uint32_t got = 0;
      if (dos::PeekAt(handle, static_cast<uint32_t>(header + uint64_t(record) * length), stretch.data(), count * length,
                      got) != dos::kOk ||
          got != count * length) {
        differs = true;
        return;
      }
      for (uint32_t r = 0; r < count; ++r) {
        const uint8_t* bytes = stretch.data() + size_t{r} * length;
        for (const FieldDescriptor* f : asked)
          if (std::memcmp(bytes + f->offset, first.data() + f->offset, f->Length()) != 0) {
            differs = true;
            return;
          }
      }
    }
  };
  constexpr int64_t kParts = 3;  // this thread's and two workers'
  // Rounded up so that three parts cover everything: 10 records give 0-3, 4-7 and 8-9. With 1
  // record the workers get empty ranges.
  const int64_t part = (records + kParts - 1) / kParts;
  {
    Worker second, third;
    second.Post([&] { scan(part, std::min(records, 2 * part)); });
    third.Post([&] { scan(std::min(records, 2 * part), records); });
    scan(0, std::min(records, part));
  }  // the workers end here, their parts done
  return !differs.load();
}

bool DbfTable::SeekKey(const std::string& key, bool near) {
  found_ = false;
  if (master_ == nullptr) return false;
  // An equal key loads its record and sets found_. With near, the entry the index stopped on is
  // loaded but found_ stays false.
  int32_t r = master_->Find(key);
  if (r > 0) {
    GoTo(r);
    found_ = true;
  } else if (near && !master_->AtEnd()) {
    int32_t entry = master_->Move(kMoveCurrentEntry);
    if (entry > 0) GoTo(entry);
  } else {
    // The flag is set after the move because GoTo clears it.
    GoTo(kMoveLast);
    atEnd_ = true;
  }
  return found_;
}

bool DbfTable::Seek(const std::string& key) { return SeekKey(key, false); }
bool DbfTable::SeekNear(const std::string& key) { return SeekKey(key, true); }

// ---- Keys --------------------------------------------------------------------------------

void DbfTable::ParseKey(std::string_view expression, KeyDescriptor& key) {
  key = KeyDescriptor{};
  std::string rest(expression);
  int slot = 0;
  // At most 32 terms are taken, so the last of the 33 slots stays 0 and ends the list for
  // BuildKey. A type other than 'C' ends the loop after the first field.
  for (int terms = 0; !rest.empty() && terms < KeyDescriptor::kMaxFields - 1 && key.type == 'C'; ++terms) {
    size_t plus = rest.find('+');
    std::string term = rest.substr(0, plus);
    rest = plus == std::string::npos ? std::string() : TrimLeading(std::string_view(rest).substr(plus + 1));
    term = UpperText(TrimTrailing(TrimLeading(term)));
    if (term.empty()) continue;
    bool wrapped = false;
    if (term.starts_with("STR(")) {
      term.erase(0, 4);
      wrapped = true;
    } else if (term.starts_with("DTOC(") || term.starts_with("DTOS(")) {
      term.erase(0, 5);
      wrapped = true;
    }
    // "STR(PRICE)" has become "PRICE)" here and is cut to "PRICE". Without a closing bracket the
    // whole rest is taken as the name.
    if (wrapped) term = TrimLeading(term.substr(0, term.find(')')));
    const FieldDescriptor* field = FieldByName(term);
    if (field == nullptr) {
      Error(kErrBadKeyField, kCtxParseKey);
      continue;
    }
    // Only the first field stored can change the type; a later numeric or date field joins the key
    // as text.
    if (slot == 0 && !wrapped && field->Type() != 'C') {
      key.type = field->Type();
      key.decimals = field->Decimals();
    }
    key.length = static_cast<uint16_t>(key.length + field->Length());
    key.fields[static_cast<size_t>(slot++)] = field->number;
  }
}

std::string DbfTable::BuildKey(const KeyDescriptor& key) {
  std::string text;
  for (uint16_t number : key.fields) {
    if (number == 0) break;
    text += GetTextN(number);
  }
  return text;
}

// ---- Indexes -----------------------------------------------------------------------------

int DbfTable::AttachIndex(std::unique_ptr<TableIndex> index) {
  for (int slot = 1; slot <= kMaxIndexes; ++slot) {
    auto& place = indexes_[static_cast<size_t>(slot - 1)];
    if (place) continue;
    place = std::move(index);
    // The count starts at -1 for none, so it is raised to 0 before adding: the first index gives
    // 1.
    indexCount_ = std::max(indexCount_, 0) + 1;
    return slot;
  }
  return 0;
}

// An empty or out-of-range slot gives null, which returns navigation to record number order.
void DbfTable::SetMasterIndex(int slot) { master_ = Index(slot); }

TableIndex* DbfTable::Index(int slot) const {
  if (slot < 1 || slot > kMaxIndexes) return nullptr;
  return indexes_[static_cast<size_t>(slot - 1)].get();
}

void DbfTable::DropIndexes() {
  // master_ points into indexes_ without owning, so it is cleared before its target is destroyed.
  master_ = nullptr;
  for (auto& index : indexes_) index.reset();
  indexCount_ = -1;
}

// ---- Memos -------------------------------------------------------------------------------

const FieldDescriptor* DbfTable::MemoField(const FieldDescriptor* field, uint16_t context) {
  if (field == nullptr || field->Type() != 'M') {
    Error(kErrWrongFieldType, context);
    return nullptr;
  }
  if (!memo_) {
    Error(kErrNoMemoFile, context);
    return nullptr;
  }
  return field;
}

void DbfTable::LoadMemoOf(const FieldDescriptor* field) {
  // Null means MemoField has already reported the failure. A field that passed it also guarantees
  // that memo_ exists.
  if (field == nullptr) return;
  memo_->Load(MemoBlockOf(TextViewN(field->number)));
}

void DbfTable::LoadMemo(std::string_view fieldName) { LoadMemoOf(MemoField(FieldByName(fieldName), kCtxLoadMemo)); }

void DbfTable::LoadMemoN(int n) { LoadMemoOf(MemoField(Field(n), kCtxLoadMemo)); }

std::string DbfTable::MemoLine(int n) {
  if (!memo_) {
    Error(kListIndexError, 0);
    return {};
  }
  // Lines count from 1 here and from 0 in the memo object.
  return memo_->GetLine(n - 1);
}

std::string_view DbfTable::MemoLineView(int n) {
  if (!memo_) {
    Error(kListIndexError, 0);
    return {};
  }
  return memo_->LineView(n - 1);
}

int DbfTable::MemoLineCount() { return memo_ ? memo_->LineCount() : 0; }

void DbfTable::PutMemoLine(int n, std::string_view text) {
  if (memo_) memo_->PutLine(n - 1, text);
}

void DbfTable::ClearMemo() {
  if (memo_) memo_->ClearLines();
}

void DbfTable::SaveMemoOf(const FieldDescriptor* field) {
  if (field == nullptr) return;
  int32_t block = MemoBlockOf(TextViewN(field->number));
  // The memo is written first because its block number is known only afterwards. The field is
  // rewritten only if the number changed, so a memo saved in its old block leaves the record
  // buffer untouched.
  int32_t saved = memo_->Save(block);
  if (saved != block) StoreField(*field, IntToText(saved, field->Length()));
}

void DbfTable::SaveMemo(std::string_view fieldName) { SaveMemoOf(MemoField(FieldByName(fieldName), kCtxSaveMemo)); }

void DbfTable::SaveMemoN(int n) { SaveMemoOf(MemoField(Field(n), kCtxSaveMemo)); }

}  // namespace kade
