#include "door/logfile.h"

#include <algorithm>

#include "platform/dos/bytes.h"
#include "platform/dos/dos.h"

namespace kade {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kOpenReadDenyNone = 0x40;
constexpr uint32_t kScanChunk = 1u << 20;
constexpr uint32_t kBlockChunk = 1u << 16;

// The first byte in [p, end) that ends a line or the text, or end.
const uint8_t* FindLineEnd(const uint8_t* p, const uint8_t* end) {
  return bytes::FindFirstOf<'\r', '\n', kCtrlZ>(p, end);
}

// Splits a stretch of the file into lines, chunk by chunk, with the DOS text-file rules.
// The callbacks see each line's start position and (for Feed's caller) its bytes.
class LineSplitter {
 public:
  // Feeds bytes that lie at file position pos. Returns false when a Ctrl-Z ended the text
  // (at position *zAt).
  template <class OnStart, class OnByte, class OnEnd>
  bool Feed(const uint8_t* data, uint32_t n, uint32_t pos, OnStart onStart, OnByte onBytes, OnEnd onEnd,
            uint32_t* zAt) {
    uint32_t i = 0;
    while (i < n) {
      if (pendingCR_) {
        pendingCR_ = false;
        if (data[i] == '\n') {
          ++i;
          continue;
        }
      }
      uint8_t b = data[i];
      if (b == kCtrlZ) {
        *zAt = pos + i;
        return false;
      }
      if (!inLine_) {
        inLine_ = true;
        onStart(pos + i);
      }
      if (b == '\r' || b == '\n') {
        inLine_ = false;
        pendingCR_ = b == '\r';
        ++i;
        if (!onEnd()) return true;
        continue;
      }
      const auto j = static_cast<uint32_t>(FindLineEnd(data + i, data + n) - data);
      onBytes(data + i, j - i);
      i = j;
    }
    return true;
  }
  // Ends the text: a last line without its line end still counts.
  template <class OnEnd>
  void Finish(OnEnd onEnd) {
    if (inLine_) {
      inLine_ = false;
      onEnd();
    }
  }

 private:
  bool inLine_ = false;
  bool pendingCR_ = false;
};

}  // namespace

LogFile::~LogFile() { Close(); }

void LogFile::Close() {
  file_.Close();
  textEnd_ = 0;
  lines_ = 0;
  longest_ = 0;
  blockStart_.clear();
  blockStart_.shrink_to_fit();
  cache_.clear();
}

uint16_t LogFile::Open(std::string_view name) {
  Close();
  uint16_t code = file_.Open(name, kOpenReadDenyNone);
  if (code != 0) return code;
  code = Scan();
  if (code != 0) Close();
  return code;
}

uint16_t LogFile::Scan() {
  uint32_t size = 0;
  if (uint16_t code = dos::FileSize(file_.get(), size)) return code;
  textEnd_ = size;
  std::vector<uint8_t> buffer(std::min(size, kScanChunk));
  LineSplitter split;
  uint32_t length = 0;
  auto onStart = [&](uint32_t p) {
    if (lines_ % kLinesPerBlock == 0) blockStart_.push_back(p);
    length = 0;
  };
  auto onBytes = [&](const uint8_t*, uint32_t n) { length += n; };
  auto onEnd = [&] {
    longest_ = std::max(longest_, std::min(length, kMaxLogLine));
    ++lines_;
    return true;
  };
  for (uint32_t pos = 0; pos < size;) {
    uint32_t moved = 0;
    uint32_t want = std::min<uint32_t>(size - pos, static_cast<uint32_t>(buffer.size()));
    if (uint16_t code = dos::ReadAt(file_.get(), pos, buffer.data(), want, moved)) return code;
    if (moved == 0) {  // the file shrank while we read it
      textEnd_ = pos;
      break;
    }
    uint32_t zAt = 0;
    if (!split.Feed(buffer.data(), moved, pos, onStart, onBytes, onEnd, &zAt)) {
      textEnd_ = zAt;
      break;
    }
    pos += moved;
  }
  split.Finish(onEnd);
  return 0;
}

const LogFile::Block& LogFile::LoadBlock(uint32_t number) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->number == number) {
      cache_.splice(cache_.begin(), cache_, it);
      return cache_.front();
    }
  }
  if (cache_.size() >= kCachedBlocks) cache_.pop_back();
  cache_.push_front(Block{number, {}});
  Block& block = cache_.front();
  uint32_t start = blockStart_[number];
  uint32_t end = number + 1 < blockStart_.size() ? blockStart_[number + 1] : textEnd_;
  std::vector<uint8_t> buffer(std::min(end - start, kBlockChunk));
  LineSplitter split;
  std::string* line = nullptr;
  auto onStart = [&](uint32_t) { line = &block.lines.emplace_back(); };
  auto onBytes = [&](const uint8_t* p, uint32_t n) {
    size_t room = kMaxLogLine - line->size();
    line->append(reinterpret_cast<const char*>(p), std::min<size_t>(n, room));
  };
  bool done = false;
  auto onEnd = [&] {
    done = block.lines.size() >= kLinesPerBlock;
    return !done;
  };
  for (uint32_t pos = start; pos < end && !done;) {
    uint32_t moved = 0;
    uint32_t want = std::min<uint32_t>(end - pos, static_cast<uint32_t>(buffer.size()));
    if (dos::ReadAt(file_.get(), pos, buffer.data(), want, moved) != 0 || moved == 0) break;
    uint32_t zAt = 0;
    if (!split.Feed(buffer.data(), moved, pos, onStart, onBytes, onEnd, &zAt)) break;
    pos += moved;
  }
  return block;
}

std::string LogFile::Line(uint32_t i) {
  if (i >= lines_ || !file_.IsOpen()) return {};
  const Block& block = LoadBlock(i / kLinesPerBlock);
  uint32_t k = i % kLinesPerBlock;
  return k < block.lines.size() ? block.lines[k] : std::string();
}

size_t LogFile::MemoryUse() const {
  size_t bytes = blockStart_.capacity() * sizeof(uint32_t);
  for (const Block& b : cache_) {
    bytes += sizeof(Block) + b.lines.capacity() * sizeof(std::string);
    for (const std::string& s : b.lines) bytes += s.capacity();
  }
  return bytes;
}

}  // namespace kade
