/*
 * Reads, writes, locks and sizes one DOS file per object and, locking apart, passes failures to
 * Error. Read and Write share Transfer, which checks the range and turns units into bytes; its
 * writes, like those of WriteAtEnd, go through WriteBytes, which may hold them in gathered_
 * instead of calling DOS. ReadAhead keeps up to three later stretches in flight on a worker. Two
 * rules tie these paths together: gathered bytes reach the file before it is read, cut, committed
 * or closed, and a write drops the stretches read ahead. A registry of live objects lets the exit
 * step find held locks.
 */
#include "engine/datafile.h"

#include <cstring>
#include <deque>
#include <vector>

#include "engine/teardown.h"
#include "platform/dos/bytes.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/worker.h"

namespace kade {

namespace {

constexpr uint8_t kExistsMask = dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive;
// Run-time codes for faults the DOS layer cannot see.
constexpr uint16_t kFileNotOpen = 103;
constexpr uint16_t kSeekError = 156;

ItemList* g_registry = nullptr;

// A failed search and a search without a match both give false and leave found untouched. Of
// several matches the first is taken.
bool FindEntry(std::string_view name, dos::DirEntry& found) {
  if (name.empty()) return false;
  std::vector<dos::DirEntry> entries;
  if (dos::FindFiles(name, kExistsMask, entries) != dos::kOk || entries.empty()) return false;
  found = entries.front();
  return true;
}

}  // namespace

DirectoryEntry MakeDirectoryEntry(const dos::DirEntry& entry) {
  DirectoryEntry e{};
  e[21] = entry.attr;
  bytes::PutU16(&e[22], entry.time);
  bytes::PutU16(&e[24], entry.date);
  bytes::PutU32(&e[26], entry.size);
  // At most twelve characters fill bytes 30 to 41, so byte 42 keeps its zero from the
  // initialisation and ends the name.
  for (size_t i = 0; i < entry.name.size() && i < 12; ++i) e[30 + i] = static_cast<uint8_t>(entry.name[i]);
  return e;
}

bool FileExists(std::string_view name) {
  dos::DirEntry found;
  return FindEntry(name, found);
}

// ---- Registry ------------------------------------------------------------------------------

void InitFileRegistry() {
  if (g_registry == nullptr) g_registry = new ItemList(32, 16);  // lives for the whole run
  // Tested apart from the registry, so a registry that already exists still gets its step when the
  // step is not installed.
  if (!HasExitStep("engine.files")) AddExitStep("engine.files", ReleaseHeldLocks);
}

ItemList& FileRegistry() {
  InitFileRegistry();
  return *g_registry;
}

void ReleaseHeldLocks() {
  if (g_registry == nullptr) return;
  for (int i = 0; i < g_registry->Count(); ++i) {
    auto* file = static_cast<DataFile*>(g_registry->At(i));
    if (file == nullptr || !file->regionLocked_) continue;
    // DOS is called directly because Unlock may start a Commit, and that could raise a run-time
    // error while the program is ending.
    if (dos::UnlockRegion(file->handle_, file->lockOffset_, file->lockLength_) == dos::kOk) {
      file->regionLocked_ = false;
    }
  }
}

// ---- DataFile ------------------------------------------------------------------------------

// The stretches of the file asked for ahead, in file order, each with how its reading went
// (the worker's until its task is waited for).
struct DataFile::Ahead {
  // Stretches asked for at once: the worker reads them one after the other without waiting
  // to be woken, and the job finds the next one ready even when the worker is slow to wake.
  static constexpr std::size_t kStretches = 3;
  // Held by pointer, so its address stays the same for the worker while the queue around it
  // changes. The task number is what WaitFor needs to wait for this one read.
  struct Stretch {
    std::vector<uint8_t> bytes;
    uint32_t at = 0, length = 0;  // in bytes
    uint64_t task = 0;
    uint16_t code = 0;
    uint32_t moved = 0;
  };
  std::deque<std::unique_ptr<Stretch>> asked;
  // Used stretches keep their buffers here, so a long walk reuses memory instead of allocating for
  // each read.
  std::vector<std::unique_ptr<Stretch>> spare;
  Worker worker;  // last: it ends before what its tasks use
};

// shared_ has to be set before Assign, which picks the read-only mode by it: modes 0 and 2 are
// unshared, 32 and 66 shared. Called from a constructor, Assign is this class's own and not a
// derived override. Insert comes last, so the registry receives an object whose fields are set.
DataFile::DataFile(std::string_view name, uint8_t accessMode) : shared_(accessMode > 8), accessMode_(accessMode) {
  Assign(name);
  handle_ = 0;
  recordSize_ = 0;
  regionLocked_ = false;
  flushMode_ = kFlushNone;
  FileRegistry().Insert(this);
}

// Queued reads are not cancelled but waited for: their tasks write through plain pointers into the
// stretches, which must not be reused before that ends.
void DataFile::DropAhead() {
  if (ahead_ == nullptr) return;
  ahead_->worker.Wait();
  while (!ahead_->asked.empty()) {
    ahead_->spare.push_back(std::move(ahead_->asked.front()));
    ahead_->asked.pop_front();
  }
}

void DataFile::ReadAhead(int32_t position, std::vector<uint8_t>& buffer, uint32_t count) {
  const uint64_t at = uint64_t(position < 0 ? 0 : position) * Unit(), length = uint64_t{count} * Unit();
  // Position -1, an empty count and a range near the 4 GB limit take the plain path, where Read
  // applies its own rules and reports. The factor 2 leaves room for at least one stretch after
  // this one.
  if (!IsOpen() || position < 0 || length == 0 || at + 2 * length > 0xFFFFFFFFull) {
    buffer.resize(length);
    Read(position, buffer.data(), count);  // reports what is wrong
    return;
  }
  WriteGathered();  // a read sees every byte written before it
  bool taken = false;
  // Only the oldest stretch can match, and only with the same start and length; a jump or another
  // count falls through to a direct read.
  if (ahead_ != nullptr && !ahead_->asked.empty() && ahead_->asked.front()->at == at &&
      ahead_->asked.front()->length == length) {
    std::unique_ptr<Ahead::Stretch> first = std::move(ahead_->asked.front());
    ahead_->asked.pop_front();
    // code, moved and bytes belong to the worker until this wait returns.
    ahead_->worker.WaitFor(first->task);
    if (first->code == dos::kOk && first->moved == length) {
      // Swapping hands over the data without a copy; the caller's old memory goes to the spare
      // stretch.
      buffer.swap(first->bytes);
      bytesMoved_ = static_cast<uint32_t>(length);
      lastResult_ = dos::kOk;
      position_ = static_cast<uint32_t>(position) + count;
      taken = true;
    }
    ahead_->spare.push_back(std::move(first));
  }
  if (!taken) {
    // A failed or short stretch also lands here. The same range is read again in the foreground,
    // so a fault is reported by Transfer and never from the worker.
    DropAhead();
    buffer.resize(length);
    Transfer(false, position, buffer.data(), count, kCtxRead);
    // At the end of the file (or after a failure) there is nothing to read ahead.
    if (lastResult_ != dos::kOk || bytesMoved_ != length) return;
  }
  if (ahead_ == nullptr) ahead_ = std::make_unique<Ahead>();
  Ahead& ahead = *ahead_;
  // Requests continue after the last one queued. With a length of 4096, a first call at 0 queues
  // 4096, 8192 and 12288; the next call, at 4096, takes the first of these and queues 16384.
  uint64_t next = ahead.asked.empty() ? at + length : uint64_t{ahead.asked.back()->at} + length;
  const int handle = handle_;
  while (ahead.asked.size() < Ahead::kStretches && next + length <= 0xFFFFFFFFull) {
    std::unique_ptr<Ahead::Stretch> stretch;
    if (ahead.spare.empty()) {
      stretch = std::make_unique<Ahead::Stretch>();
    } else {
      stretch = std::move(ahead.spare.back());
      ahead.spare.pop_back();
    }
    // The task captures this raw pointer and a copy of the handle, so it touches no field of the
    // DataFile.
    Ahead::Stretch* s = stretch.get();
    s->at = static_cast<uint32_t>(next);
    s->length = static_cast<uint32_t>(length);
    s->bytes.resize(length);
    s->task = ahead.worker.Post([s, handle] { s->code = dos::PeekAt(handle, s->at, s->bytes.data(), s->length, s->moved); });
    ahead.asked.push_back(std::move(stretch));
    next += length;
  }
}

// In a destructor virtual calls stay in this class, so a derived class that overrides Close or
// Error does not get its version called from here.
DataFile::~DataFile() noexcept(false) {
  // Leave the registry whatever Close does, so the exit step never sees a dead file.
  struct Unregister {
    DataFile* file;
    ~Unregister() {
      if (g_registry != nullptr) g_registry->Delete(file);
    }
  } unregister{this};
  CloseFromDestructor([this] { Close(); });
}

void DataFile::Error(uint16_t code, uint16_t context) { RaiseRunError(code, context); }

// The result is stored before Error runs, so whoever catches the run-time error can still read it.
// An override of Error may return; callers then have to stop on false by themselves.
bool DataFile::Report(uint16_t result, uint16_t context) {
  lastResult_ = result;
  if (result != dos::kOk) Error(result, context);
  return result == dos::kOk;
}

void DataFile::WriteAtEnd(const void* buffer, uint32_t count, uint32_t back) {
  if (!IsOpen()) {
    Report(kFileNotOpen, kCtxWriteAtEnd);
    return;
  }
  uint32_t bytes = ByteSize(kCtxWriteAtEnd);
  // A size of 0 is also what a failure gives, so the stored result has to tell the two apart.
  if (lastResult_ != dos::kOk) return;
  // Only whole units count: with 512-byte units a file of 1300 bytes has size 2, and back 0 writes
  // at byte 1024.
  uint64_t size = bytes / Unit();
  if (back > size) {
    Report(kSeekError, kCtxWriteAtEnd);
    return;
  }
  uint64_t start = size - back;
  uint64_t at = start * Unit(), length = uint64_t{count} * Unit();
  if (at + length > 0xFFFFFFFFull) {
    Report(kSeekError, kCtxWriteAtEnd);
    return;
  }
  uint32_t moved = 0;
  uint16_t rc = WriteBytes(at, buffer, static_cast<uint32_t>(length), moved);
  bytesMoved_ = moved;
  if (!Report(rc, kCtxWriteAtEnd)) return;
  position_ = static_cast<uint32_t>(start + count);
  if (flushMode_ == kFlushPositioned || flushMode_ == kFlushAtEnd) Commit();
}

void DataFile::Assign(std::string_view name) {
  // Kept whole: host paths run longer than DOS names, and a cut name is another file.
  name_ = std::string(name);
  dos::DirEntry found;
  exists_ = FindEntry(name_, found);
  dirEntry_ = exists_ ? MakeDirectoryEntry(found) : DirectoryEntry{};
  // The replacement modes agree with shared_: 32 is above 8 and 0 is not.
  if (exists_ && (found.attr & dos::kReadOnly)) {
    accessMode_ = shared_ ? kModeReadOnlyDenyWrite : kModeReadOnly;
  }
  position_ = 0;
}

void DataFile::Close() {
  ahead_.reset();  // its reading ends before the handle closes
  if (!IsOpen()) return;
  if (!gathered_.empty()) {
    try {
      // WriteGathered may raise through Error. Without the catch the handle would stay open.
      WriteGathered();
    } catch (...) {
      dos::Close(handle_);  // closed all the same; the failure of writing is passed on
      handle_ = 0;
      sizeKnown_ = false;
      throw;
    }
  }
  // Has to come before the handle is closed, since both the unlocking and a Commit under flush
  // mode 3 need it.
  if (regionLocked_) Unlock();
  sizeKnown_ = false;
  uint16_t rc = dos::Close(handle_);
  // Cleared before the report, so the object counts as closed even when Report raises.
  handle_ = 0;
  Report(rc, kCtxClose);
}

void DataFile::Erase() {
  if (shared_) {
    Report(dos::kAccessDenied, kCtxErase);
    return;
  }
  // Deleting under an open handle would let later writes vanish unseen.
  if (IsOpen()) Close();
  if (!Report(dos::Erase(name_), kCtxErase)) return;
  exists_ = false;
  dirEntry_ = DirectoryEntry{};
}

uint32_t DataFile::ByteSize(uint16_t context) {
  if (!IsOpen()) {
    Report(kFileNotOpen, context);
    return 0;
  }
  // The known size includes bytes still gathered, which DOS would not count yet.
  if (sizeKnown_) {
    lastResult_ = dos::kOk;
    return knownBytes_;
  }
  uint32_t bytes = 0;
  if (!Report(dos::FileSize(handle_, bytes), context)) return 0;
  return bytes;
}

// Gathers only while the size is known, no flushing is asked for and the write is under 65536
// bytes. With bytes 1000 to 1199 gathered, a write at 1200 extends them and one at 1100 overwrites
// them in memory, while one at 1201 would leave a gap and so sends them to the file first.
bool DataFile::Gather(uint64_t at, const void* buffer, uint32_t length) {
  bool gather = sizeKnown_ && flushMode_ == kFlushNone && length < kGatherBytes;
  if (!gathered_.empty()) {
    uint64_t from = gatheredAt_, to = from + gathered_.size();
    // Bytes that follow on, or overwrite, the gathered ones join them.
    if (!gather || at < from || at > to || at + length - from > kGatherBytes) WriteGathered();
  }
  if (!gather) return false;
  if (gathered_.empty()) {
    gathered_.reserve(kGatherBytes);
    gatheredAt_ = static_cast<uint32_t>(at);
  }
  auto offset = static_cast<size_t>(at - gatheredAt_);
  // Grows only when the write passes the current end; an overwrite inside must not cut off the
  // bytes behind it.
  if (offset + length > gathered_.size()) gathered_.resize(offset + length);
  std::memcpy(gathered_.data() + offset, buffer, length);
  return true;
}

void DataFile::WriteGathered() {
  if (gathered_.empty()) return;
  DropAhead();
  uint32_t moved = 0;
  auto count = static_cast<uint32_t>(gathered_.size());
  uint16_t rc = dos::WriteAt(handle_, gatheredAt_, gathered_.data(), count, moved);
  // Emptied before the report, so a later Close does not try the failed bytes again. The capacity
  // stays for the next run of writes.
  gathered_.clear();
  if (rc != dos::kOk) sizeKnown_ = false;
  Report(rc, kCtxWrite);
}

uint16_t DataFile::WriteBytes(uint64_t at, const void* buffer, uint32_t length, uint32_t& moved) {
  DropAhead();  // what was read ahead may be what this write changes
  if (Gather(at, buffer, length)) {
    moved = length;
    // Gathered bytes count towards the size at once, which lets a following WriteAtEnd start
    // behind them.
    FollowSize(dos::kOk, at, moved);
    return dos::kOk;
  }
  uint16_t rc = dos::WriteAt(handle_, static_cast<uint32_t>(at), buffer, length, moved);
  FollowSize(rc, at, moved);
  return rc;
}

void DataFile::FollowSize(uint16_t rc, uint64_t at, uint32_t moved) {
  if (!sizeKnown_) return;
  if (rc != dos::kOk) {
    sizeKnown_ = false;  // how much reached the file is not known
  } else if (at + moved > knownBytes_) {
    knownBytes_ = static_cast<uint32_t>(at + moved);
  }
}

int32_t DataFile::Size() {
  uint32_t bytes = ByteSize(kCtxSize);
  uint32_t units = bytes / Unit();
  // With a unit of 1 a file may hold more units than an int32_t can express; a 3 GB file gives
  // 0x7FFFFFFF.
  return units > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(units);
}

uint16_t DataFile::Commit() {
  // Gathered bytes are still in this object's memory, where a commit of the handle cannot reach
  // them.
  if (IsOpen()) WriteGathered();
  uint16_t result = 0;
  int copy = 0;
  if (!IsOpen() || dos::Duplicate(handle_, copy) != dos::kOk) {
    result = 1;
  } else {
    // On the host closing a duplicate flushes nothing; the data goes to disk explicitly.
    bool flushed = dos::Commit(copy) == dos::kOk;
    // Closed even after a failed flush, so the duplicate is not left open. Either failure gives 2.
    bool closed = dos::Close(copy) == dos::kOk;
    if (!flushed || !closed) result = 2;
  }
  Report(result, kCtxCommit);
  return result;
}

uint16_t DataFile::LockAll() {
  int32_t size = Size();
  return Lock(0, static_cast<uint32_t>(size) * Unit());
}

// One region at a time: a different one needs Unlock first. Results bypass Report, so a refused
// lock is an answer for the caller and not a run-time error.
uint16_t DataFile::Lock(uint32_t offset, uint32_t length) {
  if (!shared_) {
    lastResult_ = 1;
    return 1;
  }
  if (regionLocked_) {
    lastResult_ = (offset == lockOffset_ && length == lockLength_) ? dos::kOk : dos::kLockViolation;
    return lastResult_;
  }
  lockOffset_ = offset;
  lockLength_ = length;
  uint16_t rc = dos::LockRegion(handle_, offset, length);
  // After a refusal lockOffset_ and lockLength_ still name the region tried; this flag alone tells
  // whether it is held.
  regionLocked_ = rc == dos::kOk;
  lastResult_ = rc;
  return rc;
}

// Checks run before any DOS call, and a rejected request leaves position_ alone and bytesMoved_ at
// 0.
void DataFile::Transfer(bool write, int32_t position, void* buffer, uint32_t count, uint16_t context) {
  if (!IsOpen()) {
    bytesMoved_ = 0;
    Report(kFileNotOpen, context);
    return;
  }
  if (position < -1) {
    bytesMoved_ = 0;
    Report(kSeekError, context);
    return;
  }
  uint64_t start = position == -1 ? position_ : static_cast<uint32_t>(position);
  // Computed in 64 bits, since units times record size can pass 32 bits and would otherwise wrap
  // to a wrong place in the file.
  uint64_t at = start * Unit(), length = uint64_t{count} * Unit();
  if (at + length > 0xFFFFFFFFull) {
    bytesMoved_ = 0;
    Report(kSeekError, context);
    return;
  }
  uint32_t moved = 0;
  if (!write) WriteGathered();  // a read sees every byte written before it
  uint16_t rc = write ? WriteBytes(at, buffer, static_cast<uint32_t>(length), moved)
                      : dos::ReadAt(handle_, static_cast<uint32_t>(at), buffer, static_cast<uint32_t>(length), moved);
  bytesMoved_ = moved;
  if (!Report(rc, context)) return;
  // Moves by the count asked for, even after a short read: 100 units of 1 byte read at 950 of a
  // 1000-byte file leave position 1050 and BytesMoved() 50.
  position_ = static_cast<uint32_t>(start + count);
  if (write && flushMode_ == kFlushPositioned) Commit();
}

void DataFile::Read(int32_t position, void* buffer, uint32_t count) {
  Transfer(false, position, buffer, count, kCtxRead);
}

void DataFile::Rename(std::string_view newName) {
  if (shared_) {
    Report(dos::kAccessDenied, kCtxRename);
    return;
  }
  // The new name is taken only on success, so after a failure the object still refers to the
  // existing file.
  if (Report(dos::Rename(name_, newName), kCtxRename)) name_ = std::string(newName);
}

void DataFile::Open(bool create, uint16_t recordSize, uint16_t context) {
  if (IsOpen()) Close();
  ahead_.reset();
  int handle = 0;
  // The host takes the mode with each open, so there is no process-wide mode to restore.
  uint16_t rc = create
                    ? (refuseLinks_ ? dos::CreateNew(name_, handle) : dos::Create(name_, handle))
                    : dos::Open(name_, accessMode_, handle, refuseLinks_ ? dos::Links::kRefuse : dos::Links::kFollow);
  // All state is settled before Report, which may raise: a failed open leaves handle 0 and no
  // known size.
  position_ = 0;
  recordSize_ = recordSize;
  handle_ = rc == dos::kOk ? handle : 0;
  sizeKnown_ = false;
  if (!Report(rc, context)) return;
  if (create) exists_ = true;
  // A failing size query is not reported; the file then works without a known size and without
  // gathering.
  if (keepSize_) sizeKnown_ = dos::FileSize(handle_, knownBytes_) == dos::kOk;
  if (shared_) {
    // Probe the lock service: without it this file is used unshared.
    if (Lock(0, 1) == 1) {
      shared_ = false;
    } else {
      // Also reached when the probe was refused because others hold the byte: the service exists,
      // and Unlock does nothing without a held region.
      Unlock();
    }
    // The probe's own result, such as a refusal, must not look like a failure of the open.
    lastResult_ = dos::kOk;
  }
}

void DataFile::Reset(uint16_t recordSize) { Open(false, recordSize, kCtxReset); }

void DataFile::Rewrite(uint16_t recordSize) { Open(true, recordSize, kCtxRewrite); }

void DataFile::SetFlushMode(uint8_t mode) {
  // Other modes do not gather, so bytes held under mode 0 go to the file before the switch.
  if (mode != kFlushNone && IsOpen()) WriteGathered();
  flushMode_ = mode;
}

void DataFile::Truncate(int32_t position) {
  if (shared_) {
    Report(dos::kAccessDenied, kCtxTruncate);
    return;
  }
  if (!IsOpen()) {
    Report(kFileNotOpen, kCtxTruncate);
    return;
  }
  if (position < -1) {
    Report(kSeekError, kCtxTruncate);
    return;
  }
  uint64_t at = position == -1 ? position_ : static_cast<uint32_t>(position);
  if (at * Unit() > 0xFFFFFFFFull) {
    Report(kSeekError, kCtxTruncate);
    return;
  }
  // Has to precede the cut: gathered bytes beyond it, written later, would make the file grow
  // again.
  WriteGathered();
  DropAhead();
  uint16_t rc = dos::Truncate(handle_, static_cast<uint32_t>(at * Unit()));
  if (sizeKnown_) {
    // After a failed cut the real length is uncertain, so later sizes are asked of DOS.
    sizeKnown_ = rc == dos::kOk;
    knownBytes_ = static_cast<uint32_t>(at * Unit());
  }
  if (Report(rc, kCtxTruncate)) position_ = static_cast<uint32_t>(at);
}

uint16_t DataFile::Unlock() {
  if (!regionLocked_) {
    lastResult_ = dos::kOk;
    return dos::kOk;
  }
  uint16_t rc = dos::UnlockRegion(handle_, lockOffset_, lockLength_);
  regionLocked_ = rc != dos::kOk;
  lastResult_ = rc;
  // Commit stores its own result, so under mode 3 LastResult() tells of the commit while the
  // return value tells of the unlocking.
  if (flushMode_ == kFlushOnUnlock) Commit();
  return rc;
}

void DataFile::Write(int32_t position, const void* buffer, uint32_t count) {
  // Transfer has one pointer type for both directions; its write path only reads from the buffer,
  // so dropping const here changes nothing for the caller.
  Transfer(true, position, const_cast<void*>(buffer), count, kCtxWrite);
}

}  // namespace kade
