// The engine's file access layer: DataFile is a named DOS file with an access mode, a
// current position, optional region locking for shared use and uniform error reporting.
// Every live DataFile is in a registry whose exit step releases locks still held.
//
// Positions and counts of Read, Write, WriteAtEnd, Truncate and Size are in units of the
// record size given to Reset/Rewrite (1 for tables, so bytes; 512 for memo files). Lock
// offsets and lengths are bytes.
//
// Failures are not returned: every operation stores its result in LastResult() and, when
// it is not 0, calls Error(result, context) with the operation's context code. The default
// Error raises run-time error `result` with the context as its address.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/itemlist.h"
#include "platform/dos/dos.h"

namespace kade {

// Access mode bytes the engine uses (access bits 0-2, sharing bits 4-6).
constexpr uint8_t kModeReadOnly = 0;            // read, compatibility
constexpr uint8_t kModeReadWrite = 2;           // read/write, compatibility: not shared
constexpr uint8_t kModeReadOnlyDenyWrite = 32;  // read, deny write: shared read-only
constexpr uint8_t kModeShared = 66;             // read/write, deny none: shared

// Context codes of the reports.
enum DataFileContext : uint16_t {
  kCtxRead = 1101,
  kCtxWrite = 1102,
  kCtxClose = 1103,
  kCtxErase = 1104,
  kCtxSize = 1105,
  kCtxRename = 1106,
  kCtxReset = 1107,
  kCtxRewrite = 1108,
  kCtxTruncate = 1109,
  kCtxCommit = 1111,
  kCtxWriteAtEnd = 1112,
};

// Flush modes.
enum FlushMode : uint8_t {
  kFlushNone = 0,
  kFlushPositioned = 1,  // commit after every positioned write (Write and WriteAtEnd)
  kFlushAtEnd = 2,       // commit after every WriteAtEnd
  kFlushOnUnlock = 3,    // commit on Unlock (a table also rewrites its header)
};

// The DOS search record of the entry found when the name was assigned: 21 reserved bytes
// (zero), attribute at 21, packed time at 22, packed date at 24, size at 26 (little-endian)
// and the name as ASCIIZ in 30..42.
using DirectoryEntry = std::array<uint8_t, 43>;
DirectoryEntry MakeDirectoryEntry(const dos::DirEntry& entry);

// True when a directory search for name with the attributes read-only, hidden, system and
// archive finds an entry; false for an empty name. Never fails.
bool FileExists(std::string_view name);

class DataFile {
 public:
  // The most bytes a file of this program alone gathers before writing (KeepSizeKnown).
  static constexpr uint32_t kGatherBytes = 65536;

  // Stores the mode (shared when above 8), assigns the name, enters the registry. The file
  // is not opened; a missing name only leaves Exists() false.
  DataFile(std::string_view name, uint8_t accessMode);
  // Done: Close, remove from the registry. A failing Close reports through Error, so the
  // default may throw from here (never while another run-time error unwinds).
  virtual ~DataFile() noexcept(false);
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // Virtual operations, in slot order (Done is the destructor above).
  virtual void Error(uint16_t code, uint16_t context);
  // Writes count units at (size - back); position = size + count - back. Commits with flush
  // mode 1 or 2. Context 1112.
  virtual void WriteAtEnd(const void* buffer, uint32_t count, uint32_t back);
  // Binds the name, kept whole (host paths run longer than 80): exists, directory entry,
  // the read-only attribute turning the access mode into 32 (shared) or 0; position 0.
  virtual void Assign(std::string_view name);
  // Unlocks a held region, then closes; nothing when not open. Context 1103.
  virtual void Close();
  // Closes the file when open (so no later write goes to a deleted file), then deletes it;
  // refused with 5 when shared. Context 1104.
  virtual void Erase();
  // File size in record-size units. Context 1105.
  virtual int32_t Size();
  // Forces the data to disk through a duplicate handle: 1 when the handle cannot be
  // duplicated, 2 when the duplicate cannot be closed. Context 1111. Returns the result.
  virtual uint16_t Commit();
  // Lock(0, size x record size).
  virtual uint16_t LockAll();
  // 1 when not shared; with a region held 0 for the same region, else 33; otherwise the
  // DOS lock result (0 granted, 33 refused). Never waits; no Error report.
  virtual uint16_t Lock(uint32_t offset, uint32_t length);
  // position -1: the current position. Stores BytesMoved(); a short read is no error;
  // on success position = start + count. Context 1101.
  virtual void Read(int32_t position, void* buffer, uint32_t count);
  // Read into `buffer`, made count units long, while the count units after them are read
  // ahead on a worker, so the next ReadAhead of those finds them waiting: for walking a file
  // from its start to its end (a table's read cache, a memo file's read-ahead). `buffer` may
  // come back as other memory of the same length. Bytes read ahead are taken only when they
  // came in full; a write, Truncate and Close drop them. Reports as Read does.
  void ReadAhead(int32_t position, std::vector<uint8_t>& buffer, uint32_t count);
  // Renames and takes the new name; refused with 5 when shared. Context 1106.
  virtual void Rename(std::string_view newName);
  // Opens the existing file in the access mode (closing it first when open). Context 1107.
  // When shared, probes Lock(0, 1): a result of 1 turns shared off, else the probe is
  // released.
  virtual void Reset(uint16_t recordSize);
  // Creates or empties the file (read/write, as DOS creates files, whatever the access
  // mode); otherwise like Reset. Context 1108.
  virtual void Rewrite(uint16_t recordSize);
  virtual void SetFlushMode(uint8_t mode);
  // Cuts the file at position (-1: the current position); refused with 5 when shared.
  // Context 1109.
  virtual void Truncate(int32_t position);
  // Releases the held region (result 0 when none); Commit follows with flush mode 3.
  virtual uint16_t Unlock();
  // Like Read; commits with flush mode 1. Context 1102.
  virtual void Write(int32_t position, const void* buffer, uint32_t count);

  // For a file of this program alone, under a name nobody else writes (a table built aside
  // before it is moved into place): Rewrite creates it only when the name is free (80 when
  // anything is there, a symbolic link included), and Reset opens it without following a
  // link (a link, or an entry that is no regular file, is refused with 5). So nothing is
  // ever written through a link planted at such a name. Set before opening.
  void RefuseLinks() { refuseLinks_ = true; }

  // Fields.
  int Handle() const { return handle_; }
  bool IsOpen() const { return handle_ != 0; }
  uint16_t LastResult() const { return lastResult_; }
  bool Exists() const { return exists_; }
  const std::string& Name() const { return name_; }
  uint32_t Position() const { return position_; }
  uint16_t RecordSize() const { return recordSize_; }
  bool Shared() const { return shared_; }
  uint8_t AccessMode() const { return accessMode_; }
  const DirectoryEntry& Entry() const { return dirEntry_; }
  uint8_t FlushMode() const { return flushMode_; }
  // Bytes actually transferred by the last Read or Write.
  uint32_t BytesMoved() const { return bytesMoved_; }
  bool RegionLocked() const { return regionLocked_; }
  uint32_t LockOffset() const { return lockOffset_; }
  uint32_t LockLength() const { return lockLength_; }

 protected:
  // Stores the result and reports it when not 0. Returns true for 0.
  bool Report(uint16_t result, uint16_t context);
  // For a file that no other program uses while this object has it open (a table built
  // under a name of its own before it is moved into place): the size is asked of DOS once
  // when the file is opened and then followed through this object's own writes, so Size,
  // WriteAtEnd and ByteSize need no call to DOS; and with flush mode 0, writes that follow
  // on one another are gathered in memory (up to kGatherBytes) and reach the file in one
  // write: before any read, a write elsewhere, Truncate, Commit, a flush mode and Close.
  // A failure of such a write is reported then, with context 1102. Set before opening.
  void KeepSizeKnown() { keepSize_ = true; }
  // The file's size in bytes (103 when not open); a failure is reported with context and
  // gives 0.
  uint32_t ByteSize(uint16_t context);
  // The record size as a byte multiplier (1 before the first Reset/Rewrite).
  uint32_t Unit() const { return recordSize_ == 0 ? 1 : recordSize_; }
  // Writes the gathered bytes to the file, so reading it straight (dos::PeekAt) sees them.
  void WriteGathered();

  int handle_ = 0;
  uint16_t lastResult_ = 0;
  bool exists_ = false;
  std::string name_;
  uint32_t position_ = 0;
  uint16_t recordSize_ = 0;
  bool shared_ = false;
  uint8_t accessMode_ = 0;
  DirectoryEntry dirEntry_{};
  uint8_t flushMode_ = 0;
  uint32_t bytesMoved_ = 0;
  bool regionLocked_ = false;
  uint32_t lockOffset_ = 0;
  uint32_t lockLength_ = 0;

 private:
  friend void ReleaseHeldLocks();
  void Open(bool create, uint16_t recordSize, uint16_t context);
  // After a write of `length` bytes at `at` with DOS result rc: follows the known size.
  void FollowSize(uint16_t rc, uint64_t at, uint32_t moved);
  // Takes a write into the gathered bytes; false when it must go to the file now (after the
  // gathered bytes, which are written first).
  bool Gather(uint64_t at, const void* buffer, uint32_t length);
  // A positioned write of length bytes at byte `at`, gathered or straight to DOS; the DOS
  // result (0 when gathered).
  uint16_t WriteBytes(uint64_t at, const void* buffer, uint32_t length, uint32_t& moved);

  // Drops what was read ahead, once the worker is done with it.
  void DropAhead();

  struct Ahead;
  std::unique_ptr<Ahead> ahead_;
  bool keepSize_ = false;
  bool refuseLinks_ = false;
  bool sizeKnown_ = false;
  uint32_t knownBytes_ = 0;
  std::vector<uint8_t> gathered_;  // bytes from gatheredAt_ on, not yet in the file
  uint32_t gatheredAt_ = 0;
  void Transfer(bool write, int32_t position, void* buffer, uint32_t count, uint16_t context);
};

// Creates the registry (room for 32, growing by 16) and installs the exit step
// "engine.files" that unlocks every region still held. Idempotent; also run on the first
// DataFile construction. Exit steps run newest first, so a layer whose step must run
// before this one (the work areas close their tables first) calls InitFileRegistry before
// adding its own step.
void InitFileRegistry();
// The registry of live files (items are DataFile*).
ItemList& FileRegistry();
// The exit step itself: unlocks with DOS every region a registered file still holds.
void ReleaseHeldLocks();

}  // namespace kade
