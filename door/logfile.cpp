#include "door/logfile.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/dos/bytes.h"
#include "platform/dos/dos.h"

namespace kade {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kOpenReadDenyNone = 0x40;
constexpr uint32_t kReadChunk = 1u << 16;  // one read of the count or of a block
constexpr uint32_t kFindChunk = 1u << 20;  // one stretch of a search, between stop questions
constexpr uint32_t kTailLook = 1u << 12;   // where a Ctrl-Z ends an uncounted text
constexpr uint32_t kHeadBytes = 64;        // compared now and then to see a rewrite

// The first byte in [p, end) that ends a line or the text, or end.
const uint8_t* FindLineEnd(const uint8_t* p, const uint8_t* end) {
  return bytes::FindFirstOf<'\r', '\n', kCtrlZ>(p, end);
}

// Splits a stretch of the file into lines with the DOS text-file rules, carrying its state
// from one stretch to the next. onStart sees each line's start position, onBytes its bytes
// (in pieces), onEnd its end (returning false stops the feed).
template <class State, class OnStart, class OnBytes, class OnEnd>
bool Feed(State& st, const uint8_t* data, uint32_t n, uint32_t pos, OnStart onStart, OnBytes onBytes, OnEnd onEnd,
          uint32_t* zAt) {
  uint32_t i = 0;
  while (i < n) {
    if (st.pendingCR) {
      st.pendingCR = false;
      if (data[i] == '\n') {
        ++i;
        continue;
      }
    }
    const uint8_t b = data[i];
    if (b == kCtrlZ) {
      *zAt = pos + i;
      return false;
    }
    if (!st.inLine) {
      st.inLine = true;
      onStart(pos + i);
    }
    if (b == '\r' || b == '\n') {
      st.inLine = false;
      st.pendingCR = b == '\r';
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

// Case-blind comparison folds the letters of code page 437 to their small forms.
const std::array<uint8_t, 256>& FoldTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'A' + 'a');
    // Capital and small: Ç ç, Ü ü, É é, Ä ä, Å å, Æ æ, Ö ö, Ñ ñ.
    const uint8_t pairs[][2] = {{0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84},
                                {0x8F, 0x86}, {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}};
    for (const auto& p : pairs) t[p[0]] = p[1];
    return t;
  }();
  return table;
}

void Fold(uint8_t* p, uint32_t n) {
  const auto& t = FoldTable();
  for (uint32_t i = 0; i < n; ++i) p[i] = t[p[i]];
}

}  // namespace

LogFile::~LogFile() { Close(); }

void LogFile::Close() {
  file_.Close();
  name_.clear();
  size_ = textEnd_ = counted_ = lines_ = longest_ = lineLength_ = 0;
  ctrlZ_ = complained_ = false;
  split_ = {};
  readError_ = 0;
  head_.clear();
  tailEndFor_ = UINT32_MAX;
  blockStart_.clear();
  blockStart_.shrink_to_fit();
  cache_.clear();
  buffer_.clear();
  buffer_.shrink_to_fit();
}

uint16_t LogFile::Open(std::string_view name) {
  Close();
  if (uint16_t code = file_.Open(name, kOpenReadDenyNone)) return code;
  // The file at the name is looked for again later (Refresh): by its host path, so that a
  // relative name keeps meaning the same file.
  if (dos::ResolveExisting(name, name_) != 0) name_ = std::string(name);
  Restart();
  if (uint16_t code = readError_) {
    Close();
    return code;
  }
  return 0;
}

bool LogFile::ReadAt(uint32_t pos, uint8_t* buffer, uint32_t count, uint32_t& moved) {
  moved = 0;
  if (!file_.IsOpen()) return false;
  if (uint16_t code = dos::ReadAt(file_.get(), pos, buffer, count, moved)) {
    readError_ = code;
    moved = 0;
    return false;
  }
  return true;
}

std::string LogFile::Head() {
  uint8_t b[kHeadBytes];
  uint32_t moved = 0;
  ReadAt(0, b, std::min(size_, kHeadBytes), moved);
  return std::string(reinterpret_cast<const char*>(b), moved);
}

void LogFile::Restart() {
  counted_ = lines_ = longest_ = lineLength_ = 0;
  ctrlZ_ = false;
  split_ = {};
  readError_ = 0;
  tailEndFor_ = UINT32_MAX;
  blockStart_.clear();
  cache_.clear();
  size_ = 0;
  if (uint16_t code = dos::FileSize(file_.get(), size_)) readError_ = code;
  textEnd_ = size_;
  head_ = Head();
  CountSome(kFirstStretch);
}

bool LogFile::CountSome(uint32_t bytes) {
  if (Counted() || readError_ != 0) return false;
  if (buffer_.size() < kReadChunk) buffer_.resize(kReadChunk);
  const uint32_t linesBefore = lines_;
  auto onStart = [&](uint32_t p) {
    if (lines_ % kLinesPerBlock == 0) blockStart_.push_back(p);
    ++lines_;
    lineLength_ = 0;
  };
  auto onBytes = [&](const uint8_t*, uint32_t n) {
    lineLength_ = std::min(lineLength_ + n, kMaxLogLine);
    longest_ = std::max(longest_, lineLength_);
  };
  auto onEnd = [] { return true; };
  const uint32_t stop = textEnd_ - counted_ > bytes ? counted_ + bytes : textEnd_;
  while (counted_ < stop) {
    uint32_t moved = 0;
    if (!ReadAt(counted_, buffer_.data(), std::min(stop - counted_, kReadChunk), moved)) break;
    if (moved == 0) {  // the file shrank meanwhile: Refresh counts it again
      size_ = textEnd_ = counted_;
      break;
    }
    uint32_t zAt = 0;
    if (!Feed(split_, buffer_.data(), moved, counted_, onStart, onBytes, onEnd, &zAt)) {
      ctrlZ_ = true;
      textEnd_ = counted_ = zAt;
      break;
    }
    counted_ += moved;
  }
  if (lines_ != linesBefore) DropOpenBlocks();
  return true;
}

void LogFile::CountAll() {
  while (CountSome(UINT32_MAX)) {
  }
}

void LogFile::DropOpenBlocks() {
  const uint32_t last = blockStart_.empty() ? 0 : static_cast<uint32_t>(blockStart_.size() - 1);
  cache_.remove_if([last](const Block& b) { return b.number + 1 >= last; });
}

uint32_t LogFile::TextEnd() {
  if (Counted()) return textEnd_;
  if (tailEndFor_ != size_) {
    // Before the count gets there, a Ctrl-Z close to the end (a DOS program's end mark)
    // already ends the text.
    tailEndFor_ = size_;
    tailEnd_ = size_;
    uint8_t b[kTailLook];
    const uint32_t from = std::max(counted_, size_ > kTailLook ? size_ - kTailLook : 0);
    uint32_t moved = 0;
    if (ReadAt(from, b, size_ - from, moved))
      if (const void* z = std::memchr(b, kCtrlZ, moved))
        tailEnd_ = from + static_cast<uint32_t>(static_cast<const uint8_t*>(z) - b);
  }
  return tailEnd_;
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
  const uint32_t start = blockStart_[number];
  const uint32_t end = number + 1 < blockStart_.size() ? blockStart_[number + 1] : TextEnd();
  std::vector<uint8_t> buffer(std::min(end - start, kReadChunk));
  SplitState split;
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
    if (!ReadAt(pos, buffer.data(), want, moved) || moved == 0) break;
    uint32_t zAt = 0;
    if (!Feed(split, buffer.data(), moved, pos, onStart, onBytes, onEnd, &zAt)) break;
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

uint32_t LogFile::LineStart(uint32_t i) {
  if (lines_ == 0) return 0;
  i = std::min(i, lines_ - 1);
  uint32_t p = blockStart_[i / kLinesPerBlock];
  for (uint32_t k = i % kLinesPerBlock; k > 0 && LineAfter(p, p); --k) {
  }
  return p;
}

uint32_t LogFile::LineNumberAt(uint32_t start) {
  if (blockStart_.empty()) return 0;
  auto it = std::upper_bound(blockStart_.begin(), blockStart_.end(), start);
  const auto b = static_cast<uint32_t>(it == blockStart_.begin() ? 0 : it - blockStart_.begin() - 1);
  uint32_t p = blockStart_[b], n = b * kLinesPerBlock;
  while (p < start && LineAfter(p, p)) ++n;
  return std::min(n, lines_ ? lines_ - 1 : 0);
}

bool LogFile::LineBefore(uint32_t start, uint32_t& before) {
  start = std::min(start, TextEnd());
  if (start == 0) return false;
  // The latest line start s < start: s == 0, or the byte before s is an LF, or a CR that
  // no LF follows. The byte at start - 1 only tells what follows the one before it.
  uint8_t b[kReadChunk];
  uint8_t after = 0;
  for (uint32_t hi = start; hi > 0;) {
    const uint32_t lo = hi > kReadChunk ? hi - kReadChunk : 0;
    uint32_t moved = 0;
    if (!ReadAt(lo, b, hi - lo, moved) || moved != hi - lo) return false;
    for (uint32_t i = hi; i-- > lo;) {
      const uint8_t c = b[i - lo];
      if (i + 2 <= start && (c == '\n' || (c == '\r' && after != '\n'))) {
        before = i + 1;
        return true;
      }
      after = c;
    }
    hi = lo;
  }
  before = 0;
  return true;
}

bool LogFile::LineAfter(uint32_t start, uint32_t& after) {
  const uint32_t end = TextEnd();
  uint8_t b[kReadChunk];
  uint32_t want = 512;  // most lines are short: read more only for a long one
  for (uint32_t pos = start; pos < end;) {
    uint32_t moved = 0;
    if (!ReadAt(pos, b, std::min(end - pos, want), moved) || moved == 0) return false;
    const uint8_t* stop = FindLineEnd(b, b + moved);
    if (stop == b + moved) {
      pos += moved;
      want = kReadChunk;
      continue;
    }
    if (*stop == kCtrlZ) return false;
    uint32_t next = pos + static_cast<uint32_t>(stop - b) + 1;
    if (*stop == '\r') {
      uint8_t c = 0;
      uint32_t one = 0;
      if (next < end && ReadAt(next, &c, 1, one) && one == 1 && c == '\n') ++next;
    }
    if (next >= end) return false;
    after = next;
    return true;
  }
  return false;
}

std::string LogFile::LineAt(uint32_t start) {
  const uint32_t end = TextEnd();
  if (start >= end) return {};
  std::string text(std::min(end - start, kMaxLogLine), '\0');
  uint32_t moved = 0;
  auto* p = reinterpret_cast<uint8_t*>(text.data());
  if (!ReadAt(start, p, static_cast<uint32_t>(text.size()), moved)) return {};
  text.resize(static_cast<size_t>(FindLineEnd(p, p + moved) - p));
  return text;
}

LogFile::Change LogFile::Refresh() {
  if (!file_.IsOpen()) return Change::kNone;
  auto trouble = [this](uint16_t code) {
    readError_ = code;
    if (complained_) return Change::kNone;
    complained_ = true;
    return Change::kUnreadable;
  };
  if (!dos::IsSameFile(name_, file_.get(), dos::Links::kFollow)) {
    dos::FileHandle again;
    const uint16_t code = again.Open(name_, kOpenReadDenyNone);
    if (code == dos::kFileNotFound || code == dos::kPathNotFound) {
      // Removed (the first half of a rotation): what was read stays, and a file that
      // comes at the name is taken when it is there.
      return Change::kNone;
    }
    if (code != 0) return trouble(code);
    file_ = std::move(again);
    complained_ = false;
    Restart();
    return readError_ ? trouble(readError_) : Change::kRestarted;
  }
  uint32_t size = 0;
  if (uint16_t code = dos::FileSize(file_.get(), size)) return trouble(code);
  const uint32_t known = size_;
  size_ = size;
  // A read that failed before is tried again, and so are the blocks it left short in the
  // cache.
  if (readError_ != 0) cache_.clear();
  readError_ = 0;
  const std::string head = Head();
  if (readError_ != 0) return trouble(readError_);
  if (size < known || head.compare(0, head_.size(), head_) != 0) {
    Restart();
    return readError_ ? trouble(readError_) : Change::kRestarted;
  }
  complained_ = false;
  head_ = head;
  if (size == known || ctrlZ_) return Change::kNone;
  textEnd_ = size_;
  DropOpenBlocks();
  return Change::kGrew;
}

LogFile::Found LogFile::Find(std::string_view text, uint32_t from, bool forward, const std::function<bool()>& stop,
                             uint32_t& start, uint32_t& column) {
  std::string needle(text);
  const auto n = static_cast<uint32_t>(needle.size());
  if (n == 0 || n > kMaxLogLine || needle.find_first_of(std::string_view("\r\n\x1A", 3)) != std::string::npos)
    return Found::kNo;
  Fold(reinterpret_cast<uint8_t*>(needle.data()), n);
  const uint32_t end = TextEnd();
  std::vector<uint8_t> buf(kFindChunk);
  // A hit counts when it is within the part of its line that is shown.
  auto shown = [&](uint32_t at) {
    uint32_t ls = 0;
    if (!LineBefore(at + 1, ls)) ls = 0;
    if (at - ls + n > kMaxLogLine) return false;
    start = ls;
    column = at - ls;
    return true;
  };
  auto hits = [&](uint32_t moved, auto each) {
    for (uint32_t h = 0; h + n <= moved;) {
      const void* m = memmem(buf.data() + h, moved - h, needle.data(), n);
      if (!m) return;
      h = static_cast<uint32_t>(static_cast<const uint8_t*>(m) - buf.data());
      if (each(h)) return;
      ++h;
    }
  };
  if (forward) {
    for (uint32_t p = from; p < end && end - p >= n;) {
      if (stop && stop()) return Found::kStopped;
      uint32_t moved = 0;
      if (!ReadAt(p, buf.data(), std::min(end - p, kFindChunk), moved) || moved < n) return Found::kNo;
      Fold(buf.data(), moved);
      bool found = false;
      hits(moved, [&](uint32_t h) { return found = shown(p + h); });
      if (found) return Found::kYes;
      if (p + moved >= end) break;
      p += moved - (n - 1);
    }
    return Found::kNo;
  }
  for (uint32_t q = std::min(from, end); q >= n;) {
    if (stop && stop()) return Found::kStopped;
    const uint32_t lo = q > kFindChunk ? q - kFindChunk : 0;
    uint32_t moved = 0;
    if (!ReadAt(lo, buf.data(), q - lo, moved) || moved != q - lo) return Found::kNo;
    Fold(buf.data(), moved);
    std::vector<uint32_t> at;
    hits(moved, [&](uint32_t h) {
      at.push_back(h);
      return false;
    });
    for (auto it = at.rbegin(); it != at.rend(); ++it)
      if (shown(lo + *it)) return Found::kYes;
    if (lo == 0) break;
    q = lo + n - 1;
  }
  return Found::kNo;
}

size_t LogFile::MemoryUse() const {
  size_t bytes = blockStart_.capacity() * sizeof(uint32_t) + buffer_.capacity();
  for (const Block& b : cache_) {
    bytes += sizeof(Block) + b.lines.capacity() * sizeof(std::string);
    for (const std::string& s : b.lines) bytes += s.capacity();
  }
  return bytes;
}

}  // namespace kade
