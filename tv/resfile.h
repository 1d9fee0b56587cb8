// Resource files: named objects in one stream, and the resource stream that stops the
// program when its file fails.
//
// A resource file maps names (short strings, compared byte for byte) to objects stored
// through the object stream. Its layout (a 16-byte header with the signature, the objects,
// and an index of names at the end) is described in docs/formats/tvr.md. The file is read
// through any TStream; the manager reads KADEMGR.TVR through TResourceStream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tv/bufstream.h"
#include "tv/objstream.h"

namespace kade::tv {

// Layout constants (docs/formats/tvr.md).
inline constexpr char kResourceSignature[8] = {'K', 'A', 'D', 'E', 'T', 'V', 'R', '\x1A'};
inline constexpr uint16_t kResourceFormatVersion = 1;
inline constexpr uint32_t kResourceHeaderSize = 16;

// How a resource file treats an empty stream.
enum class ResourceMode {
  kRead,   // an empty stream is a damaged file (it ends before its header)
  kBuild,  // an empty stream starts a new resource file, to be written with Put and Flush
};

class TResourceFile {
 public:
  // Takes the stream and reads the header and the index (see ResourceMode for an empty
  // stream). A wrong signature or format version is Error(stInitError, 0 or the version
  // found); a header or index cut short, an index that lies beyond the end of the stream,
  // or entries that point outside the objects, are Error(stReadError, 0). After such an
  // error the file is empty (Get finds nothing).
  explicit TResourceFile(std::unique_ptr<TStream> stream, ResourceMode mode = ResourceMode::kRead);
  // Writes the index when the file was changed (Flush), then closes the stream.
  ~TResourceFile();
  TResourceFile(const TResourceFile&) = delete;
  TResourceFile& operator=(const TResourceFile&) = delete;

  // Number of stored objects and their names in name order.
  std::size_t Count() const { return index_.size(); }
  const std::string& KeyAt(std::size_t i) const { return index_[i].key; }
  bool Has(std::string_view key) const;

  // Reads the object stored under key; nullptr when there is none (the status is unchanged)
  // or when the stream fails (see TStream::Get). The stream stays open: objects such as the
  // string list keep reading from it after Get.
  std::unique_ptr<TStreamable> Get(std::string_view key);
  // As Get, for a wanted C++ type: an object of another type is dropped (nullptr).
  template <class T>
  std::unique_ptr<T> GetAs(std::string_view key) {
    return Downcast<T>(Get(key));
  }

  // Stores obj under key (a name longer than 255 bytes is cut), replacing an object of that
  // name. The index is written by Flush.
  void Put(const TStreamable* obj, std::string_view key);

  // Writes the index and the header when something was stored since the last Flush.
  void Flush();

  TStream& stream() { return *stream_; }

 private:
  struct Entry {
    std::string key;
    uint32_t position = 0;
    uint32_t size = 0;
  };
  void ReadIndex();
  std::vector<Entry>::iterator Find(std::string_view key);

  std::unique_ptr<TStream> stream_;
  std::vector<Entry> index_;                      // in name order
  uint32_t indexPosition_ = kResourceHeaderSize;  // where the objects end and the index starts
  bool modified_ = false;
};

// ---- The resource stream -------------------------------------------------------------------

// What the framework does to give the screen back (history lists, system-error handler,
// events, video, memory, in that order). The application sets it when the screen is taken
// over and clears it when the screen is given back; the resource stream's error routine
// calls it once before writing its line.
using StreamShutdownHook = std::function<void()>;
void SetStreamShutdownHook(StreamShutdownHook hook);
void ClearStreamShutdownHook();

// The stream error line: "Error in stream: Code = <status> Info = <info>", both as signed
// decimal numbers.
std::string StreamErrorLine(int16_t code, int16_t info);

// A read-only buffered file stream with a 4096-byte buffer whose error routine stops the
// program: the shutdown hook runs (when set), the stream error line is written to stderr,
// and the program halts with exit code 1 (kade::Halt, so the exit steps run and, inside the
// event loop, the error handler logs it).
class TResourceStream : public TBufStream {
 public:
  static constexpr std::size_t kBufferSize = 4096;
  // Opens name read-only; a file that does not open stops the program at once
  // ("Code = -2 Info = <DOS code>").
  explicit TResourceStream(std::string_view name);
  [[noreturn]] void Error(int16_t code, int16_t info) override;
};

// Stops the program the way the resource stream does, with the given status and
// information.
[[noreturn]] void StopOnStreamError(int16_t code, int16_t info);

}  // namespace kade::tv
