// Streams over files and memory.
//
// TBufStream is a file stream with a buffer of a size the caller chooses (4096 bytes for the
// resource file, 1024 for the desktop file). The file is reached through kade::dos, so DOS
// names and drive letters work and failures carry DOS codes as the error information.
// TMemoryStream holds its bytes in memory (building a file before it is written whole,
// tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tv/objstream.h"

namespace kade::tv {

enum class StreamMode {
  kCreate,     // create or empty the file, read and write
  kOpenRead,   // an existing file, read only
  kOpenWrite,  // an existing file, write only
  kOpen,       // an existing file, read and write
};

class TBufStream : public TStream {
 public:
  // Opens the file. A failure is Error(stInitError, DOS code); the stream is then unusable.
  // The error routine called here is this class's own (a derived constructor that stops the
  // program on errors checks status() after construction).
  TBufStream(std::string_view name, StreamMode mode, std::size_t bufferSize);
  // Flushes and closes; a failure then is recorded but not reported.
  ~TBufStream() override;

  void Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  uint32_t GetPos() override;
  uint32_t GetSize() override;
  void Seek(uint32_t position) override;
  void Truncate() override;
  void Flush() override;

  // Flushes and closes the file now; later operations fail with stError.
  void Close();
  bool isOpen() const { return handle_ != 0; }
  std::size_t bufferSize() const { return buffer_.size(); }

 private:
  bool Usable();
  bool FillBuffer();

  int handle_ = 0;
  bool writable_ = false;
  bool readable_ = false;
  std::vector<uint8_t> buffer_;
  uint32_t bufStart_ = 0;   // file position of buffer_[0]
  std::size_t bufPos_ = 0;  // current position inside the buffer
  std::size_t bufEnd_ = 0;  // valid bytes in the buffer
  bool dirty_ = false;      // the buffer holds bytes not yet written
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

  void Read(void* buffer, std::size_t count) override;
  void Write(const void* buffer, std::size_t count) override;
  uint32_t GetPos() override { return pos_; }
  uint32_t GetSize() override { return static_cast<uint32_t>(data_.size()); }
  void Seek(uint32_t position) override;
  void Truncate() override;

  const std::string& data() const { return data_; }

 private:
  std::string data_;
  uint32_t pos_ = 0;
};

}  // namespace kade::tv
