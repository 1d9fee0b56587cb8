// An owning DOS file handle: the one way the programs hold a file open, so that no way out
// (a run-time error half-way, an early return) leaves a handle behind.
//
// The destructor closes the handle and drops the close's result, which is right on the ways
// out where an error is already under way. Where the close counts (a file that was
// written), call Close() and look at its code.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/dos/dos.h"

namespace kade::dos {

class FileHandle {
 public:
  FileHandle() = default;
  // Takes over an open handle (0: none).
  explicit FileHandle(int handle) : handle_(handle) {}
  ~FileHandle() { Drop(); }
  FileHandle(FileHandle&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      Drop();
      handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens, creates or creates anew `name` as dos::Open, dos::Create and dos::CreateNew do,
  // after closing what was open. 0 or the DOS code (then nothing is open).
  uint16_t Open(std::string_view name, uint8_t mode, Links links = Links::kFollow) {
    Drop();
    return Adopt(dos::Open(name, mode, handle_, links));
  }
  uint16_t Create(std::string_view name) {
    Drop();
    return Adopt(dos::Create(name, handle_));
  }
  uint16_t CreateNew(std::string_view name) {
    Drop();
    return Adopt(dos::CreateNew(name, handle_));
  }

  int get() const { return handle_; }
  bool IsOpen() const { return handle_ != 0; }

  // Closes the handle now: 0, or the DOS code of the close (0 when nothing was open).
  uint16_t Close() { return handle_ == 0 ? 0 : dos::Close(std::exchange(handle_, 0)); }
  // Gives the handle up without closing it.
  int Release() { return std::exchange(handle_, 0); }

 private:
  void Drop() {
    if (handle_ != 0) dos::Close(std::exchange(handle_, 0));
  }
  uint16_t Adopt(uint16_t code) {
    if (code != 0) handle_ = 0;
    return code;
  }

  int handle_ = 0;
};

}  // namespace kade::dos
