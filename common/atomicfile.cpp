#include "common/atomicfile.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/file_handle.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/worker.h"

namespace kade {

namespace {

std::atomic<unsigned> g_tempCounter{0};

// The folder part of a host path, with its closing slash ("" for a bare name).
std::string HostFolder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string HostBaseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Host paths are made absolute so that a change of the current directory between Open and
// Commit cannot send the rename elsewhere.
std::string Absolute(const std::string& host) {
  if (!host.empty() && host[0] == '/') return host;
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) return host;
  return (cwd / host).lexically_normal().string();
}

// "KADE.CFG" -> "KADE.CFG.~<pid><n>": upper case, so the case-blind creation keeps it as is,
// and not a valid 8.3 name, so directory searches (the door's, the list job's) never see it.
std::string TemporaryName(const std::string& base) {
  char tail[32];
  std::snprintf(tail, sizeof tail, ".~%X%X", static_cast<unsigned>(getpid()), g_tempCounter.fetch_add(1) + 1);
  std::string name = base + tail;
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// The writer of a temporary file holds this byte of it locked from creating it until it is
// renamed into place or removed: a temporary whose byte can be locked belongs to a run
// that is gone (killed), and the next writer of the same target removes it. The byte lies
// beyond any data, so the lock never stands in a reader's way.
constexpr uint32_t kOwnerByte = 0x7FFFFFFE;

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

// Removes the temporary files of `base` in `folder` that runs now gone left behind. Only
// regular files are looked at, never through a link; one that cannot be opened or locked
// is left, its run may still be writing it, and so is one changed in the last seconds: its
// run may have made it and not yet taken its lock.
constexpr std::chrono::seconds kYoungTemporary{10};

void RemoveAbandonedTemporaries(const std::string& folder, const std::string& base) {
  const std::string prefix = base + ".~";
  std::error_code ec;
  std::vector<std::string> found;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() > prefix.size() && StartsWithNoCase(name, prefix)) found.push_back(folder + name);
  }
  for (const std::string& path : found) {
    dos::FileHandle file;
    if (file.Open(path, 0x00, dos::Links::kRefuse) != 0) continue;
    const auto changed = std::filesystem::last_write_time(path, ec);
    if (ec || std::filesystem::file_time_type::clock::now() - changed < kYoungTemporary) continue;
    if (dos::LockRegion(file.get(), kOwnerByte, 1) == 0 && dos::IsSameFile(path, file.get())) dos::Erase(path);
  }
}

}  // namespace

// Writes the full buffers of one temporary file in order, on a worker, and starts each one's
// way to disk once it is written. The first failure stops the writing; the writer learns it
// at its next pass or at Commit.
class AtomicFile::Behind {
 public:
  explicit Behind(int handle) : handle_(handle) {
    for (auto& buffer : buffers_) buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  }
  // The writes given end first (a failure has stopped them).
  ~Behind() { worker_.Wait(); }
  Behind(const Behind&) = delete;
  Behind& operator=(const Behind&) = delete;

  // Hands over the first `used` bytes of the full `buffer` and gives a free one back in its
  // place, waiting while enough are on their way. Returns the first failure of the writes
  // so far, or 0.
  uint16_t Pass(std::unique_ptr<char[]>& buffer, std::size_t used) {
    if (uint16_t code = error_.load()) return code;
    std::swap(buffer, buffers_[next_]);
    const char* bytes = buffers_[next_].get();
    next_ = (next_ + 1) % kBuffers;
    worker_.Post([this, bytes, used] { WriteOut(bytes, static_cast<uint32_t>(used)); }, kOnTheirWay);
    // With at most kOnTheirWay writes waiting or running, the buffer of the write before
    // them is done with: that is buffers_[next_], given back at the next pass.
    return 0;
  }

  // Waits until every buffer passed is written. Returns the first failure, or 0.
  uint16_t Finish() {
    worker_.Wait();
    return error_.load();
  }

 private:
  // Writes waiting or running at once. A buffer is given back only once its write is done,
  // so there is one more than those (besides the one the writer fills).
  static constexpr std::size_t kOnTheirWay = 2, kBuffers = kOnTheirWay + 1;

  void WriteOut(const char* bytes, uint32_t count) {
    if (error_.load() != 0) return;
    uint32_t moved = 0;
    uint16_t code = dos::Write(handle_, bytes, count, moved);
    // A short write is a full disk, as DOS reports it.
    if (code == 0 && moved != count) code = dos::kWriteFault;
    if (code != 0) {
      error_.store(code);
      return;
    }
    position_ += count;
    // Started on their way to disk a few megabytes at a time: fewer, larger writes for the
    // disk, and little left for Commit.
    if (position_ - started_ >= kStartEvery) {
      dos::StartCommit(handle_, started_, position_ - started_);
      started_ = position_;
    }
  }

  const int handle_;
  static constexpr uint32_t kStartEvery = 2 * 1024 * 1024;
  uint32_t position_ = 0, started_ = 0;  // the worker's own
  std::unique_ptr<char[]> buffers_[kBuffers];
  std::size_t next_ = 0;
  std::atomic<uint16_t> error_{0};
  Worker worker_;  // last: it ends before what its tasks use
};

AtomicFile::AtomicFile() = default;

AtomicFile::AtomicFile(std::string_view target) { Open(target); }

AtomicFile::~AtomicFile() { CloseAndRemove(); }

uint16_t AtomicFile::Fail(uint16_t code) {
  if (error_ == 0) error_ = code;
  CloseAndRemove();
  return Raise(code);
}

uint16_t AtomicFile::Raise(uint16_t code) const {
  try {
    return CheckIo(code);
  } catch (RunError& error) {
    // The job that writes the file may be reading another one: the error names this one.
    if (error.subject().empty()) {
      // A link that leads nowhere is "not found" although something has the name.
      const bool dangling = code == dos::kFileNotFound && dos::KindOf(name_) == dos::EntryKind::kLink;
      error.SetSubject("writing " + name_ + (dangling ? " (a symbolic link to a file that is not there)" : ""));
    }
    throw;
  }
}

void AtomicFile::CloseAndRemove() {
  behind_.reset();  // its writes end before the handle closes
  if (handle_ != 0) {
    dos::Close(handle_);
    handle_ = 0;
  }
  if (!temp_.empty()) {
    dos::Erase(temp_);
    temp_.clear();
  }
  buffer_.reset();
  used_ = 0;
}

void AtomicFile::Abandon() {
  CloseAndRemove();
  error_ = 0;
  size_ = 0;
}

uint16_t AtomicFile::Open(std::string_view target) {
  Abandon();
  target_.clear();
  name_ = std::string(target);

  std::string host;
  bool replacing = false;
  if (dos::ResolveExisting(target, host) == 0) {
    replacing = true;
    uint8_t attr = 0;
    uint16_t code = dos::GetAttributes(host, attr);
    if (code != 0) return Fail(code);
    // DOS refuses to create over a read-only file or a directory; so do we.
    if (attr & (dos::kReadOnly | dos::kDirectory)) return Fail(dos::kAccessDenied);
  } else {
    uint16_t code = dos::ResolveForCreate(target, host);
    if (code != 0) return Fail(code);
  }
  target_ = Absolute(host);
  if (replacing) {
    // A target that is a symbolic link: the file it points to gets the new content and the
    // link stays a link.
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(target_, ec);
    if (!ec) target_ = real.string();
  }

  // The temporary file is always a new file: a name that is taken (a leftover of a killed
  // run with the same process id, or a link planted at it) is left alone and the next one
  // tried, so nothing is ever written through a link at a temporary name.
  const std::string folder = HostFolder(target_);
  const std::string base = HostBaseName(target_);
  RemoveAbandonedTemporaries(folder, base);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = folder + TemporaryName(base);
    int handle = 0;
    uint16_t code = dos::CreateNew(candidate, handle);
    if (code == dos::kFileExists) continue;
    if (code != 0) return Fail(code);
    handle_ = handle;
    temp_ = candidate;
    dos::LockRegion(handle, kOwnerByte, 1);  // where locks are not kept, leftovers stay
    // The new version keeps the owner and permissions of the file it replaces, so the door
    // (often another user) can still read and write it.
    if (replacing) dos::KeepOwnerAndMode(handle, target_);
    buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    used_ = 0;
    return 0;
  }
  return Fail(dos::kAccessDenied);
}

uint16_t AtomicFile::FlushBuffer() {
  // What was passed behind goes first.
  if (behind_ != nullptr) {
    if (uint16_t code = behind_->Finish()) return code;
  }
  if (used_ == 0) return 0;
  uint32_t moved = 0;
  uint16_t code = dos::Write(handle_, buffer_.get(), static_cast<uint32_t>(used_), moved);
  // A short write is a full disk, as DOS reports it.
  if (code == 0 && moved != used_) code = dos::kWriteFault;
  used_ = 0;
  return code;
}

uint16_t AtomicFile::WriteThrough(const void* data, std::size_t count) {
  if (error_ != 0) return Raise(error_);
  if (handle_ == 0) return Fail(dos::kInvalidHandle);
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    std::size_t room = kBufferSize - used_;
    std::size_t take = count < room ? count : room;
    std::memcpy(buffer_.get() + used_, bytes, take);
    used_ += take;
    bytes += take;
    count -= take;
    size_ += static_cast<uint32_t>(take);
    if (used_ == kBufferSize) {
      uint16_t code = PassFullBuffer();
      if (code != 0) return Fail(code);
    }
  }
  return 0;
}

uint16_t AtomicFile::PassFullBuffer() {
  if (behind_ == nullptr) behind_ = std::make_unique<Behind>(handle_);
  uint16_t code = behind_->Pass(buffer_, used_);
  used_ = 0;
  return code;
}

uint16_t AtomicFile::Commit() {
  if (error_ != 0) return Raise(error_);
  if (handle_ == 0) return Fail(dos::kInvalidHandle);
  uint16_t code = FlushBuffer();
  behind_.reset();
  if (code == 0) code = dos::Commit(handle_);
  if (code != 0) return Fail(code);
  // Renamed while still open, so its owner's lock keeps the next writer from taking it for
  // a leftover until it has its final name; the data is on disk already.
  code = dos::ReplaceFile(temp_, target_);
  if (code != 0) return Fail(code);
  temp_.clear();
  code = dos::Close(handle_);
  handle_ = 0;
  return Raise(code);
}

uint16_t ReadWholeFile(std::string_view name, std::string& bytes, uint32_t limit) {
  bytes.clear();
  dos::FileHandle file;
  uint16_t code = file.Open(name, 0x40);  // read access, deny none
  if (code != 0) return CheckIo(code);
  uint32_t size = 0;
  code = dos::FileSize(file.get(), size);
  if (code == 0) {
    uint32_t want = size < limit ? size : limit;
    bytes.resize(want);
    uint32_t moved = 0;
    code = want == 0 ? 0 : dos::ReadAt(file.get(), 0, bytes.data(), want, moved);
    bytes.resize(code == 0 ? moved : 0);
  }
  uint16_t closed = file.Close();
  return CheckIo(code != 0 ? code : closed);
}

uint16_t WriteWholeFile(std::string_view target, std::string_view bytes) {
  AtomicFile file;
  if (uint16_t code = file.Open(target)) return code;
  if (uint16_t code = file.Write(bytes)) return code;
  return file.Commit();
}

}  // namespace kade
