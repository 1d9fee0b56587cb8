/*
 * Carries bytes between a caller and a DOS file through one buffer, or to and from a string in
 * memory. The file stream's buffer is a window on the file: reads and writes share the position
 * bufPos_ inside it, and bytes written wait there until Flush puts them in the file. The window
 * may be moved only after a flush, because Flush writes at the window's old place. While the
 * status is not ok, reads give zeros and writes do nothing.
 */
#include "tv/bufstream.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/dos.h"

namespace kade::tv {

namespace {

// DOS access codes: 0 reads, 1 writes, 2 does both. The constructor calls dos::Create for kCreate,
// so that case is not reached from there.
uint8_t AccessByte(StreamMode mode) {
  switch (mode) {
    case StreamMode::kOpenWrite:
      return 1;
    case StreamMode::kOpen:
    case StreamMode::kCreate:
      return 2;
    case StreamMode::kOpenRead:
      break;
  }
  return 0;
}

}  // namespace

// ---- TBufStream ----------------------------------------------------------------------------

TBufStream::TBufStream(std::string_view name, StreamMode mode, std::size_t bufferSize)
    : buffer_(std::max<std::size_t>(bufferSize, 1)) {
  uint16_t code = mode == StreamMode::kCreate ? dos::Create(name, handle_) : dos::Open(name, AccessByte(mode), handle_);
  if (code != dos::kOk) {
    // Zero means "no open file" to Close, Usable and isOpen.
    handle_ = 0;
    Error(stInitError, static_cast<int16_t>(code));
    return;
  }
  readable_ = mode != StreamMode::kOpenWrite;
  writable_ = mode != StreamMode::kOpenRead;
}

TBufStream::~TBufStream() { Close(); }

void TBufStream::Close() {
  if (handle_ == 0) return;
  // Flush returns at once when handle_ is 0, so it has to run before the handle is given up.
  Flush();
  dos::Close(handle_);
  handle_ = 0;
}

// An earlier error stays as it is; a closed stream without one gets the DOS code for an invalid
// handle.
bool TBufStream::Usable() {
  if (!ok()) return false;
  if (handle_ == 0) {
    Error(stError, dos::kInvalidHandle);
    return false;
  }
  return true;
}

// Moves the window to the current position and reads it full. False means either a failure or the
// end of the file; the caller tells them apart by ok().
bool TBufStream::FillBuffer() {
  Flush();
  if (!ok()) return false;
  bufStart_ += static_cast<uint32_t>(bufPos_);
  bufPos_ = bufEnd_ = 0;
  uint32_t moved = 0;
  uint16_t code = dos::ReadAt(handle_, bufStart_, buffer_.data(), static_cast<uint32_t>(buffer_.size()), moved);
  if (code != dos::kOk) {
    Error(stReadError, static_cast<int16_t>(code));
    return false;
  }
  bufEnd_ = moved;
  return moved != 0;
}

void TBufStream::Read(void* buffer, std::size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  // The loop counts count down, while the zero fill at the end must cover the whole request,
  // including bytes already copied.
  const std::size_t requested = count;
  if (Usable() && !readable_) Error(stReadError, dos::kAccessDenied);
  while (count != 0 && ok()) {
    if (bufPos_ == bufEnd_ && !FillBuffer()) {
      if (ok()) Error(stReadError, 0);  // the end of the file
      break;
    }
    std::size_t n = std::min(count, bufEnd_ - bufPos_);
    std::memcpy(out, buffer_.data() + bufPos_, n);
    bufPos_ += n;
    out += n;
    count -= n;
  }
  if (!ok()) std::memset(buffer, 0, requested);  // a failed read gives zeros, not a mixture
}

void TBufStream::Write(const void* buffer, std::size_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  if (!Usable()) return;
  if (!writable_) {
    Error(stWriteError, dos::kAccessDenied);
    return;
  }
  while (count != 0 && ok()) {
    // With a buffer of 4096 bytes, writing 5000 from position 0 copies 4096, flushes, moves the
    // window to 4096 and leaves the last 904 in the buffer.
    if (bufPos_ == buffer_.size()) {
      Flush();
      if (!ok()) return;
      bufStart_ += static_cast<uint32_t>(bufPos_);
      bufPos_ = bufEnd_ = 0;
    }
    std::size_t n = std::min(count, buffer_.size() - bufPos_);
    std::memcpy(buffer_.data() + bufPos_, in, n);
    bufPos_ += n;
    // Overwriting bytes in the middle of the window must not shorten its valid part.
    bufEnd_ = std::max(bufEnd_, bufPos_);
    dirty_ = true;
    in += n;
    count -= n;
  }
}

void TBufStream::Flush() {
  if (!dirty_ || handle_ == 0) return;
  // Cleared before the write is tried, so a failed write is not repeated by Close.
  dirty_ = false;
  if (!ok()) return;
  uint32_t moved = 0;
  uint16_t code = dos::WriteAt(handle_, bufStart_, buffer_.data(), static_cast<uint32_t>(bufEnd_), moved);
  // A write that moves fewer bytes than asked counts as a failure even when the call reports
  // success.
  if (code == dos::kOk && moved != bufEnd_) code = dos::kWriteFault;
  if (code != dos::kOk) Error(stWriteError, static_cast<int16_t>(code));
}

uint32_t TBufStream::GetPos() { return bufStart_ + static_cast<uint32_t>(bufPos_); }

// Flushes first so that the file's size includes the bytes still held. A closed stream has size 0
// and raises no error.
uint32_t TBufStream::GetSize() {
  if (handle_ == 0) return 0;
  Flush();
  uint32_t size = 0;
  uint16_t code = dos::FileSize(handle_, size);
  if (code != dos::kOk) {
    if (ok()) Error(stError, static_cast<int16_t>(code));
    return 0;
  }
  return std::max(size, bufStart_ + static_cast<uint32_t>(bufEnd_));
}

void TBufStream::Seek(uint32_t position) {
  if (!Usable()) return;
  // The end of the valid bytes counts as inside: a window at 4096 holding 1000 bytes takes
  // positions 4096 to 5096 without touching the file, and a write at 5096 simply continues the
  // buffer.
  if (position >= bufStart_ && position <= bufStart_ + bufEnd_) {
    bufPos_ = position - bufStart_;
    return;
  }
  Flush();
  bufStart_ = position;
  bufPos_ = bufEnd_ = 0;
}

void TBufStream::Truncate() {
  if (!Usable()) return;
  if (!writable_) {
    Error(stWriteError, dos::kAccessDenied);
    return;
  }
  uint32_t position = GetPos();
  Flush();
  if (!ok()) return;
  uint16_t code = dos::Truncate(handle_, position);
  if (code != dos::kOk) Error(stWriteError, static_cast<int16_t>(code));
  // Buffered bytes behind the cut no longer exist in the file, so the window starts again empty at
  // the cut.
  bufStart_ = position;
  bufPos_ = bufEnd_ = 0;
}

// ---- TMemoryStream -------------------------------------------------------------------------

void TMemoryStream::Read(void* buffer, std::size_t count) {
  if (ok()) {
    // Seek may leave pos_ past the end; without this test the unsigned difference would wrap to a
    // huge number.
    std::size_t available = pos_ < data_.size() ? data_.size() - pos_ : 0;
    if (count <= available) {
      std::memcpy(buffer, data_.data() + pos_, count);
      pos_ += static_cast<uint32_t>(count);
      return;
    }
    // A request longer than the rest gives no partial data: the position goes to the end and the
    // caller gets zeros.
    pos_ = static_cast<uint32_t>(data_.size());
    Error(stReadError, 0);
  }
  std::memset(buffer, 0, count);
}

void TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (!ok() || count == 0) return;
  // A gap left by Seek is filled with zeros: with 3 bytes held and pos_ at 5, writing 2 bytes
  // makes 7, and bytes 3 and 4 are zero.
  if (pos_ + count > data_.size()) data_.resize(pos_ + count, '\0');
  std::memcpy(data_.data() + pos_, buffer, count);
  pos_ += static_cast<uint32_t>(count);
}

void TMemoryStream::Seek(uint32_t position) {
  if (ok()) pos_ = position;
}

// Only shortens; a position at or past the end changes nothing.
void TMemoryStream::Truncate() {
  if (ok() && pos_ < data_.size()) data_.resize(pos_);
}

}  // namespace kade::tv
