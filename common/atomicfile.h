// Writing a file whole without ever leaving it half-written.
//
// AtomicFile writes to a temporary file in the same folder as the target and, on Commit,
// flushes it, forces it to disk and renames it over the target in one step. Until Commit
// succeeds the target keeps its old content (or stays absent); a writer destroyed without
// Commit, or one whose write failed, removes its temporary file. Readers of the target (the
// door) see either the old file or the complete new one, never a mixture.
//
// Names come in DOS form ("KADE.CFG", "c:\ra\kadedoor\KADELST.TXT") or host form, through
// kade::dos. An existing target keeps the spelling it has on disk; a new one is created with
// its name in upper case, as DOS stores names. A target that exists with the read-only
// attribute is refused with DOS code 5, as DOS refuses to create over it. A target that is
// a symbolic link stays a link: the file it points to gets the new content (a sysop may keep
// KADELST.TXT or a .CVT file elsewhere on purpose). The temporary file is always created
// new, never through a link: a name that is taken, by a link or anything else, is passed
// over. The new version keeps the owner, group and permissions of the file it replaces
// where this user may give them. A writer holds a lock on its temporary file while it has
// it; a temporary of the same target whose lock nobody holds is a leftover of a killed run,
// and Open removes it.
//
// Every failing call goes through kade::CheckIo: with I/O checking on (the normal case) it
// raises a run-time error carrying the DOS code; with checking off it returns the code, and
// the writer stays failed: later writes do nothing and Commit returns that first code. A
// raised error has the subject "writing NAME" (RunError::subject), NAME as given to Open,
// so a job that reads other files meanwhile still names the file that failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kade {

class AtomicFile {
 public:
  AtomicFile();
  // Opens at once; see Open.
  explicit AtomicFile(std::string_view target);
  // Removes the temporary file when Commit has not succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Starts writing a new version of `target`: resolves it, checks that it may be replaced
  // and creates the temporary file beside it. Returns 0 or a DOS code (2/3/15 for a missing
  // folder or drive, 5 for a read-only target or folder, ...). Open on an open writer first
  // abandons what it had.
  uint16_t Open(std::string_view target);

  // Appends bytes. Writes are buffered, so many small writes (a listing line by line) are
  // cheap; a full buffer goes to the temporary file at once. Returns 0 or a DOS code.
  uint16_t Write(const void* data, std::size_t count) {
    // Most writes (a line) just go into the buffer.
    if (error_ != 0 || handle_ == 0 || count >= kBufferSize - used_) return WriteThrough(data, count);
    if (count != 0) std::memcpy(buffer_.get() + used_, data, count);  // an empty view may have no data
    used_ += count;
    size_ += static_cast<uint32_t>(count);
    return 0;
  }
  uint16_t Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }

  // The buffer: large enough that a listing goes out in few writes, small enough to be no
  // burden. A file that fills it is written behind: a thread of the writer's own writes the
  // full buffers and starts their way to disk while the job fills the next, so Commit has
  // little left to wait for. A failure of those writes is the failure of the next Write or
  // of Commit, with the same code.
  static constexpr std::size_t kBufferSize = 256 * 1024;

  // Flushes the buffer, forces the data to disk, renames the temporary file over the target
  // and closes it. Returns 0 or a DOS code; on a failure up to the rename the temporary file
  // is gone and the target is as it was (a failure of the last close, the data on disk and
  // renamed already, is reported all the same).
  uint16_t Commit();

  // Drops everything written so far and removes the temporary file; the target is untouched.
  void Abandon();

  // True between a successful Open and Commit/Abandon, while no write has failed.
  bool IsOpen() const { return handle_ != 0 && error_ == 0; }
  // Bytes written so far (buffered ones included).
  uint32_t Size() const { return size_; }
  // The host path the file will have after Commit.
  const std::string& TargetPath() const { return target_; }
  // The host path of the temporary file ("" when none is open).
  const std::string& TemporaryPath() const { return temp_; }

 private:
  uint16_t Fail(uint16_t code);
  uint16_t Raise(uint16_t code) const;
  // Write for the bytes that fill the buffer, and after a failure.
  uint16_t WriteThrough(const void* data, std::size_t count);
  uint16_t FlushBuffer();
  // Hands the full buffer to the thread that writes behind, or writes it itself where no
  // thread can be had.
  uint16_t PassFullBuffer();
  void CloseAndRemove();

  class Behind;
  std::unique_ptr<Behind> behind_;

  std::string name_;
  std::string target_;
  std::string temp_;
  std::unique_ptr<char[]> buffer_;  // kBufferSize bytes while open, the first used_ filled
  std::size_t used_ = 0;
  int handle_ = 0;
  uint16_t error_ = 0;
  uint32_t size_ = 0;
};

// Reads the file `name` whole, or its first `limit` bytes, into `bytes` (opened for reading,
// denying nothing, since the door may have it open). Returns 0 or a DOS code, through CheckIo.
uint16_t ReadWholeFile(std::string_view name, std::string& bytes, uint32_t limit = UINT32_MAX);

// Writes `bytes` as the whole new content of `target` through an AtomicFile. Returns 0 or
// the DOS code of the first failure (raised instead when I/O checking is on).
uint16_t WriteWholeFile(std::string_view target, std::string_view bytes);

}  // namespace kade
