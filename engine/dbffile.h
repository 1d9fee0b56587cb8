// DbfFile: one dBase III table file (.DBF): its header and field descriptors, one record
// buffer, navigation by record number, typed field access by name and by number, and
// appending and rewriting records under the shared-use region locks.
//
// The file layout is written up in docs/formats/dbf.md. In short: a 32-byte header
// (version, date of the last update, record count, header length, record length), one
// 32-byte descriptor per field, 0x0D, then the records (a deletion flag byte and the fields'
// texts), then 0x1A.
//
// Life of a table: construct (reads header and descriptors, state 1), Open (state 2), move
// with GoTo, read and put fields, write with AppendRecord / SaveRecord / WriteRecord (state
// 3: the header is out of date), Close or destroy (writes the header when in state 3).
// Most users want DbfTable (engine/dbftable.h), which adds the memo file.
//
// Failures are reported through the virtual Error(code, context) of DataFile: the default
// ends the program with a run-time error; a derived class may report and return instead,
// and every operation then goes on safely (a refused table is in state 0 and behaves as an
// empty table without fields). Codes and contexts: engine/engine_errors.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/datafile.h"
#include "engine/dates.h"

namespace kade {

// Version bytes.
constexpr uint8_t kDbfPlain = 0x03;        // no memo file
constexpr uint8_t kDbfMemo = 0x83;         // memo file in the first (dBase III) layout
constexpr uint8_t kDbfMemo4 = 0x8B;        // memo file in the second (dBase IV) layout
constexpr uint8_t kDbfFlaggedMemo = 0xF5;  // flagged as having a memo; no memo file type
// True for the version bytes of the tables this engine opens.
constexpr bool IsAcceptedDbfVersion(uint8_t v) {
  return v == kDbfPlain || v == kDbfMemo || v == kDbfMemo4 || v == kDbfFlaggedMemo;
}

// The moves of GoTo.
constexpr int32_t kMoveNext = -1;
constexpr int32_t kMovePrevious = -2;
constexpr int32_t kMoveFirst = -3;
constexpr int32_t kMoveLast = -4;

// The lock regions lie above any real file data.
constexpr uint32_t kLockBase = 0x40000000;

// One field descriptor: the 32 bytes as read from the file (bytes 12..15 and 18..31 are
// kept as found; other writers put offsets there) plus where the field lies in memory.
struct FieldDescriptor {
  std::array<uint8_t, 32> bytes{};
  uint16_t offset = 0;  // start in the record buffer (the deletion flag is at 0)
  uint16_t number = 0;  // 1-based column number

  // The 11-byte name area cut at the first NUL.
  std::string Name() const;
  char Type() const { return static_cast<char>(bytes[11]); }
  uint8_t Length() const { return bytes[16]; }
  uint8_t Decimals() const { return bytes[17]; }
};

// How a table is opened. Shared: with the door and every other program (deny none), written
// under the region locks, the header brought up to date after every append; every table the
// door knows is opened so. Private: a table no other program can know yet, such as one built
// under a name of its own before it is moved into place: opened unshared (so without locks,
// as for any unshared file), its size followed in memory, and its header - and the memo
// file's header - written once, when the table is closed or committed; its files are never
// opened through a symbolic link (DataFile::RefuseLinks). The files end up byte for byte the
// same either way.
enum class TableAccess : uint8_t { kShared, kPrivate };

enum DbfState : uint8_t {
  kDbfNoFile = 0,   // missing file or rejected header: nothing is meaningful
  kDbfClosed = 1,   // header known, file closed
  kDbfOpen = 2,     // open
  kDbfChanged = 3,  // open with a change the header does not show yet
};

class DbfFile : public DataFile {
 public:
  // name: the table name without extension (".DBF" is appended). Reads the header and the
  // descriptors; a missing file reports (2, 1204), an unknown version byte (1001, 1204), a
  // damaged header (1010..1012, 1204); each leaves state 0.
  explicit DbfFile(std::string_view name, TableAccess access = TableAccess::kShared);
  // Done: Close (writing the header in state 3), then the DataFile part.
  ~DbfFile() override;

  // ---- Operations (virtual, in slot order) ----
  // Writes the record buffer as a new last record under the append lock, then the header
  // (a private table without a flush mode: the header when it is closed).
  virtual void AppendRecord();
  // Reads record n into the buffer; n may be kMoveNext, kMovePrevious, kMoveFirst or
  // kMoveLast. Sets AtEnd() / AtStart() when a move leaves the records (the buffer then
  // keeps what it had). Returns the current record number.
  virtual int32_t GoTo(int32_t n);
  // Writes today's date and the record count into the header, under the 8-byte header lock.
  virtual void UpdateHeader();
  virtual bool LockAppend();
  virtual bool LockFile();
  // Undoes one LockRegion; the last one unlocks.
  virtual void ReleaseLock();
  virtual bool LockRecord();
  // State 1 -> 2: opens the file; current record 0.
  virtual void Open();
  // Writes the buffer over record n, or appends when n is not an existing record.
  virtual void WriteRecord(int32_t n);
  // (file size - header length) div record length.
  virtual int32_t CountRecords();
  // WriteRecord(current record).
  virtual void SaveRecord();
  // The descriptor of the named field (upper-cased, trailing blanks removed), or null.
  virtual const FieldDescriptor* FieldByName(std::string_view name);
  // Fills the record (flag byte included) with spaces.
  virtual void BlankRecord();
  // Dates: day numbers (0 for a blank or invalid date). By name the field must be a D
  // field (1003 missing, 1004 other type, the access then goes ahead).
  virtual DayNumber GetDate(std::string_view name);
  virtual DayNumber GetDateN(int n);
  virtual void PutDate(std::string_view name, DayNumber day);
  virtual void PutDateN(int n, DayNumber day);
  // Marks the record in the buffer deleted and writes it.
  virtual void DeleteRecord();
  // The field's bytes as stored (field length characters); "" for an unknown field.
  virtual std::string GetText(std::string_view name);
  virtual std::string GetTextN(int n);
  // GetTextN without a copy: the bytes in the record buffer, valid until the buffer changes
  // (the next record read, a store).
  std::string_view TextViewN(int n);
  // Stores text: C, D and L left-aligned, other types right-aligned, cut to the length.
  virtual void PutText(std::string_view name, std::string_view text);
  virtual void PutTextN(int n, std::string_view text);
  // Field properties by number; 0 / "" when there is no such field. FieldName gives the
  // first 10 characters of the name.
  virtual int FieldDecimals(int n);
  virtual int FieldLength(int n);
  virtual std::string FieldName(int n);
  virtual char FieldType(int n);
  // Logicals ("T", "t", "Y", "y" read as true; written as "T" / "F"). By name: L fields.
  virtual bool GetLogical(std::string_view name);
  virtual bool GetLogicalN(int n);
  virtual void PutLogical(std::string_view name, bool value);
  virtual void PutLogicalN(int n, bool value);
  // Numbers. By name: N or F fields.
  virtual double GetNumber(std::string_view name);
  virtual double GetNumberN(int n);
  virtual void PutNumber(std::string_view name, double value);
  virtual void PutNumberN(int n, double value);
  // The display text: trimmed; dates in the display layout ("00/00/00" when blank); "T" or
  // "F"; a memo field as "---MEMO---" with a memo, "---memo---" without.
  virtual std::string GetDisplay(std::string_view name);
  virtual std::string GetDisplayN(int n);
  // Stores a display-form value (dates read in the display layout).
  virtual void PutDisplay(std::string_view name, std::string_view text);
  virtual void PutDisplayN(int n, std::string_view text);
  // Clears the deletion mark of the record in the buffer and writes it.
  virtual void RecallRecord();

  // DataFile operations: Close writes the header first when in state 3; Commit writes the
  // header and forces the file to disk.
  void Close() override;
  uint16_t Commit() override;

  // ---- Fields ----
  DbfState State() const { return state_; }
  // The first 32 bytes of the file as last read or written.
  const std::array<uint8_t, 32>& Header() const { return header_; }
  int32_t RecordCount() const { return recordCount_; }
  uint16_t HeaderLength() const { return headerLength_; }
  uint16_t RecordLength() const { return recordLength_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  bool Deleted() const { return deleted_; }
  int32_t CurrentRecord() const { return currentRecord_; }
  // The record buffer: RecordLength() bytes and a final 0x1A (null in state 0).
  const uint8_t* RecordBuffer() const { return buffer_.empty() ? nullptr : buffer_.data(); }
  bool AtEnd() const { return atEnd_; }
  bool AtStart() const { return atStart_; }
  uint8_t Version() const { return version_; }
  bool FileLocked() const { return fileLocked_; }
  int LockCount() const { return lockCount_; }
  bool HasMemo() const { return hasMemo_; }
  TableAccess Access() const { return access_; }
  const FieldDescriptor* LastField() const { return lastField_; }
  // Descriptor of field n (1-based), or null.
  const FieldDescriptor* Field(int n) const;

 protected:
  struct Deferred {};
  // For derived classes whose Error must see the failures of loading: builds the DataFile
  // part only; the derived constructor calls LoadHeader() in its body.
  DbfFile(std::string_view name, Deferred, TableAccess access = TableAccess::kShared);
  // Construction steps 2..6: reads and checks the header and the descriptors.
  void LoadHeader();

  // A region lock counted in LockCount(); true when not shared.
  bool LockRegion(uint32_t offset, uint32_t length);
  // Copies text into the field, aligned by type.
  void StoreField(const FieldDescriptor& field, std::string_view text);
  // The named field for a typed access: 1003 when missing (null), 1004 when its type is
  // not one of the letters (the field is still returned).
  const FieldDescriptor* FieldOfType(std::string_view name, std::string_view letters);
  const FieldDescriptor* FieldN(int n);
  std::string DisplayOf(const FieldDescriptor* field);
  void PutDisplayOf(const FieldDescriptor* field, std::string_view text);
  // Byte position of record n in the file.
  static int64_t RecordPosition(int32_t n, uint16_t headerLength, uint16_t recordLength);
  // Sets the deletion flag of the buffer and writes the record.
  void MarkRecord(bool deleted);

  DbfState state_ = kDbfNoFile;
  std::array<uint8_t, 32> header_{};
  int32_t recordCount_ = 0;
  uint16_t headerLength_ = 0;
  uint16_t recordLength_ = 0;
  bool deleted_ = false;
  std::vector<FieldDescriptor> fields_;
  int32_t currentRecord_ = 0;
  std::vector<uint8_t> buffer_;
  bool atEnd_ = false;
  bool atStart_ = false;
  uint8_t version_ = 0;
  bool fileLocked_ = false;
  int lockCount_ = 0;
  bool hasMemo_ = false;
  const FieldDescriptor* lastField_ = nullptr;
  TableAccess access_ = TableAccess::kShared;

 private:
  // Refuses the header: reports, closes the file, state 0.
  void Reject(uint16_t code);
  // Closes a file that construction opened; failures of closing are reported.
  void CloseAfterLoad();
  // GoTo reads here first, so that a short read leaves the record buffer as it was.
  std::vector<uint8_t> scratch_;
};

}  // namespace kade
