/*
 * Reads and writes one table through a single record buffer. Loading checks the header and
 * descriptors and leaves the file closed; Open reopens it, GoTo fills the buffer, the Get and Put
 * methods work on the buffer at offsets computed during loading, and WriteRecord or AppendRecord
 * put it on disk under region locks. state_ ties these steps together: a record write raises it to
 * kDbfChanged until UpdateHeader has stored the date and count. A Put alone changes only memory,
 * so it is lost when GoTo reads another record before a write.
 */
#include "engine/dbffile.h"

#include <algorithm>
#include <cstring>

#include "engine/convert.h"
#include "engine/engine_errors.h"
#include "engine/lockretry.h"
#include "engine/teardown.h"
#include "platform/dos/bytes.h"

namespace kade {

namespace {

constexpr uint8_t kTerminator = 0x0D;
constexpr uint8_t kEndOfFile = 0x1A;

}  // namespace

std::string FieldDescriptor::Name() const { return NameFromArea(bytes.data(), 11); }

// ---- Construction ----------------------------------------------------------------------------

DbfFile::DbfFile(std::string_view name, Deferred, TableAccess access)
    : DataFile(std::string(name) + ".DBF", access == TableAccess::kPrivate ? kModeReadWrite : kModeShared),
      access_(access) {
  // These settings must be in place before LoadHeader opens the file for the first time.
  if (access == TableAccess::kPrivate) {
    KeepSizeKnown();
    RefuseLinks();
  }
}

DbfFile::DbfFile(std::string_view name, TableAccess access) : DbfFile(name, Deferred{}, access) { LoadHeader(); }

DbfFile::~DbfFile() {
  CloseFromDestructor([this] { DbfFile::Close(); });
}

// Error comes last because it may end the program, throw or return: by then the object is already
// a consistent empty table. lastField_ is cleared along with fields_, into which it points. The
// base Close is called directly, so no header is written to a refused file.
void DbfFile::Reject(uint16_t code) {
  version_ = 0;
  hasMemo_ = false;
  fields_.clear();
  buffer_.clear();
  headerLength_ = recordLength_ = 0;
  recordCount_ = 0;
  lastField_ = nullptr;
  state_ = kDbfNoFile;
  if (IsOpen()) DataFile::Close();
  Error(code, kCtxTableOpen);
}

void DbfFile::CloseAfterLoad() { DataFile::Close(); }

void DbfFile::LoadHeader() {
  state_ = kDbfNoFile;
  if (!Exists()) {
    Error(dos::kFileNotFound, kCtxTableOpen);
    return;
  }
  Reset(1);
  if (!IsOpen()) return;  // reported by Reset
  // Zeroed first so that a short read leaves no bytes of an earlier header behind.
  header_.fill(0);
  Read(0, header_.data(), 32);
  uint32_t got = BytesMoved();
  // An empty file counts as not being a table; one that starts with an accepted version byte but
  // has fewer than 32 bytes fails below as a damaged header.
  if (got == 0 || !IsAcceptedDbfVersion(header_[0])) {
    Reject(kErrNotATable);
    return;
  }
  version_ = header_[0];
  headerLength_ = bytes::GetU16(&header_[8]);
  recordLength_ = bytes::GetU16(&header_[10]);
  int32_t size = Size();
  // 33 is the header plus its terminator, the least a table can have; the check also keeps the
  // subtraction below from wrapping around.
  if (got < 32 || headerLength_ < 33 || headerLength_ > size) {
    Reject(kErrBadHeader);
    return;
  }

  // Descriptors: (header length - 33) div 32 of them; a 0x0D in a descriptor's first byte
  // ends the list early (some writers leave room behind the terminator).
  uint32_t area = headerLength_ - 33u;
  std::vector<uint8_t> raw(area);
  if (area > 0) {
    Read(32, raw.data(), area);
    if (BytesMoved() < area) {
      Reject(kErrBadHeader);
      return;
    }
  }
  uint32_t count = area / 32;
  // Offset 0 is the deletion flag. Field lengths 30, 10 and 10 give offsets 1, 31 and 41 and end
  // at 51, which must equal the record length.
  uint32_t offset = 1;
  fields_.clear();
  fields_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* d = raw.data() + i * 32;
    if (d[0] == kTerminator) break;
    FieldDescriptor f;
    std::memcpy(f.bytes.data(), d, 32);
    if (f.Length() == 0) {
      Reject(kErrZeroLengthField);
      return;
    }
    f.number = static_cast<uint16_t>(fields_.size() + 1);
    // A capped offset never survives loading: the uncapped sum is then above 65535 and cannot
    // match the 16-bit record length.
    f.offset = static_cast<uint16_t>(std::min<uint32_t>(offset, 0xFFFF));
    offset += f.Length();
    fields_.push_back(f);
  }
  // This match guarantees that every field lies inside the record buffer; the field readers and
  // StoreField rely on it and do no bounds checks of their own.
  if (recordLength_ == 0 || offset != recordLength_) {
    Reject(kErrBadRecordLength);
    return;
  }

  state_ = kDbfClosed;  // CountRecords needs a known layout
  recordCount_ = CountRecords();
  currentRecord_ = 0;
  atEnd_ = atStart_ = false;
  CloseAfterLoad();
  // The extra byte holds the end mark, so AppendRecord can write record and mark in one piece.
  buffer_.assign(recordLength_ + 1u, ' ');
  buffer_[recordLength_] = kEndOfFile;
  fileLocked_ = false;
  lockCount_ = 0;
  hasMemo_ = version_ == kDbfMemo || version_ == kDbfMemo4 || version_ == kDbfFlaggedMemo;
  deleted_ = false;
}

// ---- Records -----------------------------------------------------------------------------

int64_t DbfFile::RecordPosition(int32_t n, uint16_t headerLength, uint16_t recordLength) {
  // Widened before multiplying so that a large n cannot overflow. With header length 129 and
  // record length 51, record 3 starts at 2 * 51 + 129 = 231.
  return (int64_t{n} - 1) * recordLength + headerLength;
}

int32_t DbfFile::CountRecords() {
  if (state_ == kDbfNoFile || recordLength_ == 0) return 0;
  int32_t size = Size();
  if (size <= headerLength_) return 0;
  // The division drops an end mark or partial record: size 283, header length 129 and record
  // length 51 give 154 / 51 = 3.
  return (size - headerLength_) / recordLength_;
}

void DbfFile::Open() {
  // Opening an open table does nothing, so its position is kept. If Reset fails, the state stays
  // closed and Open can be tried again.
  if (state_ != kDbfClosed) return;
  Reset(1);
  if (!IsOpen()) return;
  state_ = kDbfOpen;
  currentRecord_ = 0;
  lockCount_ = 0;
  recordCount_ = CountRecords();
}

// The header has to go out while the file is still open. A refused table stays in state 0 instead
// of becoming closed.
void DbfFile::Close() {
  if (state_ == kDbfChanged) UpdateHeader();
  DataFile::Close();
  if (state_ >= kDbfOpen) state_ = kDbfClosed;
}

uint16_t DbfFile::Commit() {
  if (state_ >= kDbfOpen) {
    // Flushing is off during the header write, since the base Commit at the end forces everything
    // to disk at once. The old mode comes back on the exception path too.
    uint8_t saved = flushMode_;
    flushMode_ = kFlushNone;
    try {
      UpdateHeader();
    } catch (...) {
      flushMode_ = saved;
      throw;
    }
    flushMode_ = saved;
  }
  return DataFile::Commit();
}

int32_t DbfFile::GoTo(int32_t n) {
  if (state_ == kDbfNoFile) {
    atEnd_ = atStart_ = true;
    return currentRecord_;
  }
  // An empty table is counted again, so records another program appended are seen.
  if (recordCount_ == 0 && IsOpen()) recordCount_ = CountRecords();
  if (recordCount_ == 0) {
    atEnd_ = atStart_ = true;
    return currentRecord_;
  }
  atEnd_ = atStart_ = false;
  int64_t target = n;
  switch (n) {
    case kMoveNext:
      // The end is found by the short read below, not by recordCount_, so records appended by
      // others are reached. After Open the current record is 0, so the first kMoveNext reads
      // record 1.
      target = int64_t{currentRecord_} + 1;  // read even beyond the known count
      break;
    case kMovePrevious:
      target = int64_t{currentRecord_} - 1;
      if (target < 1) {
        atStart_ = true;
        return currentRecord_;
      }
      break;
    case kMoveFirst:
      target = 1;
      break;
    case kMoveLast:
      recordCount_ = CountRecords();
      target = recordCount_;
      if (target < 1) {
        atEnd_ = atStart_ = true;
        return currentRecord_;
      }
      break;
    default:
      // Catches 0 and negative numbers that are not move codes, such as -5.
      if (n <= 0) {
        Error(kErrBadRecordNumber, kCtxGoTo);
        return currentRecord_;
      }
      // The file is measured again only when n lies beyond the known count.
      if (n > recordCount_) {
        recordCount_ = CountRecords();
        if (n > recordCount_) {
          atEnd_ = true;
          return currentRecord_;
        }
      }
      break;
  }
  int64_t position = RecordPosition(static_cast<int32_t>(target), headerLength_, recordLength_);
  // File positions are passed on as signed 32-bit values, so a record starting beyond that range
  // is treated as past the end.
  if (position > 0x7FFFFFFF) {
    atEnd_ = true;
    return currentRecord_;
  }
  // Read aside: a short read past the last record must not spoil the record in the buffer.
  // A whole one then takes the buffer's place, with the byte the buffer keeps after it.
  scratch_.resize(buffer_.size());
  Read(static_cast<int32_t>(position), scratch_.data(), recordLength_);
  if (BytesMoved() < recordLength_) {
    atEnd_ = true;
    return currentRecord_;
  }
  std::copy(buffer_.begin() + recordLength_, buffer_.end(), scratch_.begin() + recordLength_);
  // The swap exchanges the storage, so a pointer from RecordBuffer or a view from TextViewN taken
  // earlier now refers to scratch_; fetch them again after a move.
  buffer_.swap(scratch_);
  currentRecord_ = static_cast<int32_t>(target);
  // kMoveNext may have read a record beyond the known count.
  recordCount_ = std::max(recordCount_, currentRecord_);
  deleted_ = buffer_[0] == '*';
  return currentRecord_;
}

// Under a file lock no further region is requested and only the count rises. LockFile followed by
// LockRecord gives 2, so two ReleaseLock calls are needed before the file is unlocked. A count
// left over from a lock that is gone is reset first.
bool DbfFile::LockRegion(uint32_t offset, uint32_t length) {
  if (!Shared()) return true;
  if (!RegionLocked()) lockCount_ = 0;
  if (fileLocked_ || Lock(offset, length) == dos::kOk) {
    ++lockCount_;
    return true;
  }
  return false;
}

void DbfFile::ReleaseLock() {
  if (!RegionLocked()) {
    lockCount_ = 0;
    return;
  }
  if (--lockCount_ > 0) return;
  lockCount_ = 0;
  Unlock();
  if (flushMode_ == kFlushOnUnlock) UpdateHeader();
  fileLocked_ = false;
}

bool DbfFile::LockAppend() {
  int32_t size = Size();
  // One byte more than a record, because the append also writes the end mark.
  if (!LockRegion(static_cast<uint32_t>(size) + kLockBase, recordLength_ + 1u)) return false;
  // The region belongs to the end of the file as it was; if another writer appended in
  // between, the region for the new end is needed.
  if (Shared() && !fileLocked_ && Size() != size) {
    // AppendRecord's retry then calls again and locks at the new size.
    ReleaseLock();
    return false;
  }
  return true;
}

bool DbfFile::LockFile() {
  // Runs from 0x40000000 to 0x7FFFFFFE, the range in which the record and append locks are placed.
  fileLocked_ = LockRegion(kLockBase, kLockBase - 1);
  return fileLocked_;
}

bool DbfFile::LockRecord() {
  // A record at byte 231 is locked at 0x400000E7, not at its real bytes, so the lock works between
  // programs that follow the same scheme.
  auto offset = static_cast<uint32_t>(kLockBase + RecordPosition(currentRecord_, headerLength_, recordLength_));
  return LockRegion(offset, recordLength_);
}

void DbfFile::AppendRecord() {
  if (state_ == kDbfNoFile) return;
  if (!RetryLock(kTableLockTries, kTableLockPauseMicros, [this] { return LockAppend(); })) {
    Error(dos::kAccessDenied, kCtxAppendLock);
    return;
  }
  // Set before writing, so that a failed write still leads to a fresh count in the header.
  state_ = kDbfChanged;
  bool written = false;
  int32_t start = 0;
  try {
    int32_t size = Size();
    // back is what follows the last whole record, normally the end mark. For size 283, header
    // length 129 and record length 51 it is 154 % 51 = 1, so the new record starts at 282 over the
    // old mark and becomes number (282 - 129) / 51 + 1 = 4.
    uint32_t back = size > headerLength_ ? static_cast<uint32_t>(size - headerLength_) % recordLength_ : 0;
    start = size - static_cast<int32_t>(back);
    WriteAtEnd(buffer_.data(), recordLength_ + 1u, back);
    // Error may return in a derived class, so reaching this line does not prove success.
    written = LastResult() == dos::kOk;
  } catch (...) {
    ReleaseLock();
    throw;
  }
  ReleaseLock();
  // The number of the record really written: with other writers at work the count known
  // before may be behind.
  if (written && start >= headerLength_) currentRecord_ = (start - headerLength_) / recordLength_ + 1;
  if (access_ == TableAccess::kPrivate && flushMode_ == kFlushNone) {
    // Nobody else reads a private table: its header is written once, on closing.
    recordCount_ = CountRecords();
    return;
  }
  UpdateHeader();
}

void DbfFile::WriteRecord(int32_t n) {
  if (state_ == kDbfNoFile) return;
  // Tested against the known count. After Open the current record is 0, so SaveRecord without a
  // move appends.
  if (n > recordCount_ || n <= 0) {
    AppendRecord();
    return;
  }
  int32_t saved = currentRecord_;
  // LockRecord locks the current record, so n must be current first; the old number returns only
  // if the lock is refused.
  currentRecord_ = n;
  if (!RetryLock(kTableLockTries, kTableLockPauseMicros, [this] { return LockRecord(); })) {
    currentRecord_ = saved;
    Error(dos::kAccessDenied, kCtxRecordLock);
    return;
  }
  state_ = kDbfChanged;
  try {
    Write(static_cast<int32_t>(RecordPosition(n, headerLength_, recordLength_)), buffer_.data(), recordLength_);
  } catch (...) {
    ReleaseLock();
    throw;
  }
  ReleaseLock();
}

void DbfFile::SaveRecord() { WriteRecord(currentRecord_); }

void DbfFile::UpdateHeader() {
  // Does nothing on a closed table, since the count comes from the size of the open file.
  if (state_ < kDbfOpen || !IsOpen()) return;
  bool locked = false;
  if (Shared() && !fileLocked_) {
    int handle = Handle();
    // This lock covers the real first 8 bytes and is not counted in lockCount_. If it cannot be
    // had, the state stays kDbfChanged and Close tries again.
    if (!RetryLock(kTableLockTries, kTableLockPauseMicros,
                   [handle] { return dos::LockRegion(handle, 0, 8) == dos::kOk; })) {
      Error(dos::kAccessDenied, kCtxHeaderLock);
      return;
    }
    locked = true;
  }
  // Unlocks on every way out, including an exception from the count or the write.
  struct Unlocker {
    bool locked;
    int handle;
    ~Unlocker() {
      if (locked) dos::UnlockRegion(handle, 0, 8);
    }
  } unlocker{locked, Handle()};
  dos::DateTime today = dos::Now();
  // The year is stored as years since 1900: 2024 becomes 124.
  header_[1] = static_cast<uint8_t>(today.year - 1900);
  header_[2] = today.month;
  header_[3] = today.day;
  recordCount_ = CountRecords();
  bytes::PutU32(&header_[4], static_cast<uint32_t>(recordCount_));
  // Only version, date and record count are rewritten; the lengths after them never change.
  Write(0, header_.data(), 8);
  state_ = kDbfOpen;
}

// Writes the whole buffer, so field values put but not yet saved go to disk with the mark.
void DbfFile::MarkRecord(bool deleted) {
  if (buffer_.empty()) return;
  deleted_ = deleted;
  buffer_[0] = deleted ? '*' : ' ';
  WriteRecord(currentRecord_);
}

void DbfFile::DeleteRecord() { MarkRecord(true); }
void DbfFile::RecallRecord() { MarkRecord(false); }

void DbfFile::BlankRecord() {
  if (buffer_.empty()) return;
  // Stops before the end mark, which an append needs. Nothing is written to the file.
  std::fill(buffer_.begin(), buffer_.begin() + recordLength_, static_cast<uint8_t>(' '));
}

// ---- Fields ----------------------------------------------------------------------------

const FieldDescriptor* DbfFile::Field(int n) const {
  if (n < 1 || n > FieldCount()) return nullptr;
  return &fields_[static_cast<size_t>(n - 1)];
}

const FieldDescriptor* DbfFile::FieldByName(std::string_view name) {
  std::string key = TrimTrailing(UpperText(name));
  for (const FieldDescriptor& f : fields_) {
    if (f.Name() == key) {
      // Remembered for LastField; a failed search leaves the previous one.
      lastField_ = &f;
      return &f;
    }
  }
  return nullptr;
}

const FieldDescriptor* DbfFile::FieldOfType(std::string_view name, std::string_view letters) {
  const FieldDescriptor* f = FieldByName(name);
  if (f == nullptr) {
    Error(kErrNoSuchField, kCtxField);
    return nullptr;
  }
  if (letters.find(f->Type()) == std::string_view::npos) Error(kErrWrongFieldType, kCtxField);
  return f;
}

const FieldDescriptor* DbfFile::FieldN(int n) {
  const FieldDescriptor* f = Field(n);
  if (f != nullptr) lastField_ = f;
  return f;
}

namespace {

std::string TextOf(const std::vector<uint8_t>& buffer, const FieldDescriptor* f) {
  if (f == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(buffer.data()) + f->offset, f->Length());
}

// A numeric field's text in the record buffer, without the blanks other writers may leave
// behind the number (as TrimTrailing removes them), read in place.
std::string_view NumberText(const std::vector<uint8_t>& buffer, const FieldDescriptor* f) {
  // Unlike TextOf, this needs a non-null f; its callers test for that first.
  std::string_view text(reinterpret_cast<const char*>(buffer.data()) + f->offset, f->Length());
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace

void DbfFile::StoreField(const FieldDescriptor& field, std::string_view text) {
  // PadRight or PadLeft to the field length, straight into the buffer.
  char t = field.Type();
  size_t length = field.Length();
  uint8_t* to = buffer_.data() + field.offset;
  // Text that is too long loses its end in C, D and L fields and its start in others: "12345" in a
  // field of 3 becomes "123" or "345". The text must not overlap the field's own bytes, since
  // memcpy does not allow it.
  size_t n = std::min(text.size(), length);
  if (t == 'C' || t == 'D' || t == 'L') {
    std::memcpy(to, text.data(), n);
    std::memset(to + n, ' ', length - n);
  } else {
    std::memset(to, ' ', length - n);
    std::memcpy(to + (length - n), text.data() + (text.size() - n), n);
  }
}

std::string DbfFile::GetText(std::string_view name) { return TextOf(buffer_, FieldByName(name)); }
std::string DbfFile::GetTextN(int n) { return TextOf(buffer_, FieldN(n)); }

std::string_view DbfFile::TextViewN(int n) {
  const FieldDescriptor* f = FieldN(n);
  if (f == nullptr) return {};
  return std::string_view(reinterpret_cast<const char*>(buffer_.data()) + f->offset, f->Length());
}

void DbfFile::PutText(std::string_view name, std::string_view text) {
  if (const FieldDescriptor* f = FieldByName(name)) StoreField(*f, text);
}
void DbfFile::PutTextN(int n, std::string_view text) {
  if (const FieldDescriptor* f = FieldN(n)) StoreField(*f, text);
}

DayNumber DbfFile::GetDate(std::string_view name) {
  const FieldDescriptor* f = FieldOfType(name, "D");
  return f == nullptr ? 0 : TextToJulian(TextOf(buffer_, f));
}
DayNumber DbfFile::GetDateN(int n) {
  const FieldDescriptor* f = FieldN(n);
  return f == nullptr ? 0 : TextToJulian(TextOf(buffer_, f));
}
void DbfFile::PutDate(std::string_view name, DayNumber day) {
  // Day 0 is stored as "00000000" and a negative day as eight spaces; both read back as 0.
  if (const FieldDescriptor* f = FieldOfType(name, "D")) StoreField(*f, JulianToStored(day));
}
void DbfFile::PutDateN(int n, DayNumber day) {
  if (const FieldDescriptor* f = FieldN(n)) StoreField(*f, JulianToStored(day));
}

bool DbfFile::GetLogical(std::string_view name) {
  const FieldDescriptor* f = FieldOfType(name, "L");
  return f != nullptr && TextToLogical(TextOf(buffer_, f));
}
bool DbfFile::GetLogicalN(int n) {
  const FieldDescriptor* f = FieldN(n);
  return f != nullptr && TextToLogical(TextOf(buffer_, f));
}
void DbfFile::PutLogical(std::string_view name, bool value) {
  if (const FieldDescriptor* f = FieldOfType(name, "L")) StoreField(*f, LogicalToText(value));
}
void DbfFile::PutLogicalN(int n, bool value) {
  if (const FieldDescriptor* f = FieldN(n)) StoreField(*f, LogicalToText(value));
}

double DbfFile::GetNumber(std::string_view name) {
  const FieldDescriptor* f = FieldOfType(name, "NF");
  return f == nullptr ? 0 : TextToReal(NumberText(buffer_, f));
}
// Access by number checks no type, so the text of any field is converted.
double DbfFile::GetNumberN(int n) {
  const FieldDescriptor* f = FieldN(n);
  return f == nullptr ? 0 : TextToReal(NumberText(buffer_, f));
}
void DbfFile::PutNumber(std::string_view name, double value) {
  if (const FieldDescriptor* f = FieldOfType(name, "NF")) StoreField(*f, RealToText(value, f->Length(), f->Decimals()));
}
void DbfFile::PutNumberN(int n, double value) {
  if (const FieldDescriptor* f = FieldN(n)) StoreField(*f, RealToText(value, f->Length(), f->Decimals()));
}

std::string DbfFile::DisplayOf(const FieldDescriptor* field) {
  if (field == nullptr) return {};
  std::string text = TrimTrailing(TextOf(buffer_, field));
  switch (field->Type()) {
    case 'D': {
      DayNumber day = TextToJulian(text);
      if (day > 0) return JulianToText(day);
      // A date without a value always shows zeros and slashes, whatever DateFormat says; only
      // CenturyOn changes its width.
      return CenturyOn ? "00/00/0000" : "00/00/00";
    }
    case 'N':
    case 'F':
      return TrimLeading(text);
    case 'L':
      return LogicalToText(TextToLogical(text));
    case 'M':
      // Compared as text: a blank field gives "" and an unused one "0", both not above "0", while
      // a block number such as "12" is.
      return TrimLeading(text) <= "0" ? "---memo---" : "---MEMO---";
    default:
      return text;
  }
}

std::string DbfFile::GetDisplay(std::string_view name) { return DisplayOf(FieldByName(name)); }
std::string DbfFile::GetDisplayN(int n) { return DisplayOf(FieldN(n)); }

void DbfFile::PutDisplayOf(const FieldDescriptor* field, std::string_view text) {
  if (field == nullptr) return;
  if (field->Type() == 'D') {
    // Text that is no valid date gives -1, which is stored as eight spaces, so the old date is
    // blanked and not kept.
    StoreField(*field, JulianToStored(DisplayToJulian(text)));
  } else {
    StoreField(*field, text);
  }
}

void DbfFile::PutDisplay(std::string_view name, std::string_view text) { PutDisplayOf(FieldByName(name), text); }
void DbfFile::PutDisplayN(int n, std::string_view text) { PutDisplayOf(FieldN(n), text); }

// The property lookups go through FieldN, so asking for a length or a name also moves LastField.
int DbfFile::FieldDecimals(int n) {
  const FieldDescriptor* f = FieldN(n);
  return f == nullptr ? 0 : f->Decimals();
}
int DbfFile::FieldLength(int n) {
  const FieldDescriptor* f = FieldN(n);
  return f == nullptr ? 0 : f->Length();
}
std::string DbfFile::FieldName(int n) {
  const FieldDescriptor* f = FieldN(n);
  return f == nullptr ? std::string() : NameFromArea(f->bytes.data(), 10);
}
char DbfFile::FieldType(int n) {
  const FieldDescriptor* f = FieldN(n);
  return f == nullptr ? '\0' : f->Type();
}

}  // namespace kade
