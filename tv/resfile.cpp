/*
 * Keeps a sorted index of names in memory over objects in one stream, and holds the error path by
 * which TResourceStream ends the program. ReadIndex loads and checks the index; Put writes an
 * object where the objects end and moves indexPosition_ past it; Flush, which the destructor also
 * calls, writes the index there and then the header. Put overwrites the stored index, so the file
 * can be read again only after a Flush.
 */
#include "tv/resfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/runtime/runtime.h"

namespace kade::tv {

namespace {

StreamShutdownHook& Hook() {
  static StreamShutdownHook hook;
  return hook;
}

// The first index entry whose name is not below key.
template <class Index>
auto LowerBound(Index& index, std::string_view key) {
  // The binary search holds only while the index is in ascending byte order of names; ReadIndex
  // checks that order and Put inserts at the place found here.
  return std::lower_bound(index.begin(), index.end(), key,
                          [](const auto& e, std::string_view k) { return std::string_view(e.key) < k; });
}

}  // namespace

// ---- TResourceFile -------------------------------------------------------------------------

TResourceFile::TResourceFile(std::unique_ptr<TStream> stream, ResourceMode mode) : stream_(std::move(stream)) {
  if (!stream_->ok()) return;
  if (mode == ResourceMode::kBuild && stream_->GetSize() == 0) return;  // a new file
  ReadIndex();
}

TResourceFile::~TResourceFile() { Flush(); }

void TResourceFile::ReadIndex() {
  TStream& s = *stream_;
  s.Seek(0);
  char signature[sizeof kResourceSignature] = {};
  s.Read(signature, sizeof signature);
  if (!s.ok()) return;
  if (std::memcmp(signature, kResourceSignature, sizeof signature) != 0) {
    s.Error(stInitError, 0);
    return;
  }
  uint16_t version = s.ReadU16();
  s.ReadU16();  // reserved
  uint32_t indexPosition = s.ReadU32();
  if (!s.ok()) return;
  if (version != kResourceFormatVersion) {
    s.Error(stInitError, static_cast<int16_t>(version));
    return;
  }
  uint32_t size = s.GetSize();
  // Position 16 is valid and means no objects. A position equal to the size passes here, but
  // reading the count then fails.
  if (indexPosition < kResourceHeaderSize || indexPosition > size) {
    s.Error(stReadError, 0);
    return;
  }
  s.Seek(indexPosition);
  uint16_t count = s.ReadU16();
  std::vector<Entry> entries;
  entries.reserve(count);
  for (uint16_t i = 0; i < count && s.ok(); ++i) {
    Entry e;
    e.position = s.ReadU32();
    e.size = s.ReadU32();
    e.key = s.ReadString();
    entries.push_back(std::move(e));
  }
  if (!s.ok()) return;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    // Subtracting avoids the 32-bit overflow that position + size could have: with the index at
    // 100, an entry at 90 may hold up to 10 bytes.
    bool inside =
        e.position >= kResourceHeaderSize && e.position <= indexPosition && e.size <= indexPosition - e.position;
    // Strictly ascending, as the binary search needs, which also rules out duplicate names.
    bool ordered = i == 0 || entries[i - 1].key < e.key;
    if (!inside || !ordered) {
      s.Error(stReadError, 0);
      return;
    }
  }
  index_ = std::move(entries);
  indexPosition_ = indexPosition;
}

std::vector<TResourceFile::Entry>::iterator TResourceFile::Find(std::string_view key) {
  auto it = LowerBound(index_, key);
  return it != index_.end() && it->key == key ? it : index_.end();
}

bool TResourceFile::Has(std::string_view key) const {
  auto it = LowerBound(index_, key);
  return it != index_.end() && it->key == key;
}

std::unique_ptr<TStreamable> TResourceFile::Get(std::string_view key) {
  auto it = Find(key);
  if (it == index_.end() || !stream_->ok()) return nullptr;
  stream_->Seek(it->position);
  return stream_->Get();
}

void TResourceFile::Put(const TStreamable* obj, std::string_view key) {
  TStream& s = *stream_;
  if (!s.ok()) return;
  // Cut before the search, so that long names with the same first 255 bytes share one entry, as
  // they would in the file.
  if (key.size() > 255) key = key.substr(0, 255);
  if (s.GetSize() < kResourceHeaderSize) {
    // A new file: room for the header, written by Flush.
    s.Seek(0);
    s.WriteBytes(std::string(kResourceHeaderSize, '\0'));
  }
  // The old index can be overwritten because index_ holds its content. If the objects end at 100,
  // a new one of 30 bytes fills 100 to 129 and indexPosition_ becomes 130.
  s.Seek(indexPosition_);
  uint32_t position = s.GetPos();
  s.Put(obj);
  if (!s.ok()) return;
  uint32_t end = s.GetPos();
  auto it = Find(key);
  if (it == index_.end()) {
    index_.insert(LowerBound(index_, key), Entry{std::string(key), position, end - position});
  } else {
    it->position = position;  // the old object stays behind as unused bytes
    it->size = end - position;
  }
  indexPosition_ = end;
  modified_ = true;
}

void TResourceFile::Flush() {
  if (!modified_) return;
  // Cleared before the status check, so a failed stream is not tried again by the destructor.
  modified_ = false;
  TStream& s = *stream_;
  if (!s.ok()) return;
  s.Seek(indexPosition_);
  s.WriteU16(static_cast<uint16_t>(index_.size()));
  for (const Entry& e : index_) {
    s.WriteU32(e.position);
    s.WriteU32(e.size);
    s.WriteString(e.key);
  }
  s.Truncate();
  // The header follows the index, so when writing the index fails the header keeps its old
  // content.
  s.Seek(0);
  s.Write(kResourceSignature, sizeof kResourceSignature);
  s.WriteU16(kResourceFormatVersion);
  s.WriteU16(0);
  s.WriteU32(indexPosition_);
  s.Flush();
}

// ---- The resource stream -------------------------------------------------------------------

void SetStreamShutdownHook(StreamShutdownHook hook) { Hook() = std::move(hook); }
void ClearStreamShutdownHook() { Hook() = nullptr; }

std::string StreamErrorLine(int16_t code, int16_t info) {
  return "Error in stream: Code = " + std::to_string(code) + " Info = " + std::to_string(info);
}

void StopOnStreamError(int16_t code, int16_t info) {
  // The hook is taken off before it runs, so a failure while the screen goes down cannot
  // run it a second time.
  StreamShutdownHook hook = std::move(Hook());
  // A moved-from std::function has an unspecified value, so the hook is emptied explicitly.
  Hook() = nullptr;
  if (hook) {
    // An exception from the hook is dropped so that the error line and the halt still follow.
    try {
      hook();
    } catch (...) {
    }
  }
  std::string line = StreamErrorLine(code, info) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  Halt(1);
}

TResourceStream::TResourceStream(std::string_view name) : TBufStream(name, StreamMode::kOpenRead, kBufferSize) {
  // While the base constructor runs, a virtual call cannot reach this class's Error, so a failed
  // open is reported again here to stop the program.
  if (!ok()) Error(status(), errorInfo());
}

void TResourceStream::Error(int16_t code, int16_t info) {
  TBufStream::Error(code, info);
  StopOnStreamError(code, info);
}

}  // namespace kade::tv
