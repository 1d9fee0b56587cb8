#include "engine/memofile.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "engine/engine_errors.h"
#include "engine/lockretry.h"
#include "engine/teardown.h"
#include "platform/dos/bytes.h"

namespace kade {

namespace {

constexpr uint8_t kEndMark = 0x1A;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint32_t kMemoHeaderBytes = 8;  // second layout: 0xFFFF, 8, length
// Block positions go through 32-bit byte offsets.
constexpr int64_t kMaxBlocks = 0x7FFFFFFF / MemoFile::kBlockSize;

bool HasMemoMark(const uint8_t* p) { return p[0] == 0xFF && p[1] == 0xFF; }

// The bytes that Load treats one by one; every other byte is text.
struct ControlBytes {
  bool is[256] = {};
  constexpr ControlBytes() { is[kEndMark] = is[MemoFile::kSoftLine] = is[kLineFeed] = is[MemoFile::kHardLine] = true; }
};
constexpr ControlBytes kControl;

}  // namespace

MemoFile::MemoFile(std::string_view tableName, uint8_t version, ErrorSink sink, bool isPrivate)
    : DataFile(std::string(tableName) + ".DBT", isPrivate ? kModeReadWrite : kModeShared),
      version_(version),
      sink_(std::move(sink)),
      private_(isPrivate) {
  if (isPrivate) {
    KeepSizeKnown();
    RefuseLinks();
  }
  line_.reserve(256);
  loadedText_.reserve(4096);
  if (Exists()) {
    state_ = kClosed;
  } else {
    state_ = kNoFile;
    Error(dos::kFileNotFound, kCtxMemoMissing);
  }
}

MemoFile::~MemoFile() {
  ForgetLines();
  CloseFromDestructor([this] { MemoFile::Close(); });
}

void MemoFile::Error(uint16_t code, uint16_t context) {
  if (sink_) {
    sink_(code, context);
  } else {
    DataFile::Error(code, context);
  }
}

void MemoFile::Close() {
  ForgetLines();
  ForgetHeld();
  // The file is closed even when the held header cannot be written; that failure is passed on.
  std::exception_ptr failed;
  try {
    FlushHeader();
  } catch (...) {
    failed = std::current_exception();
  }
  headerHeld_ = headerDirty_ = false;
  DataFile::Close();
  if (state_ != kNoFile) state_ = kClosed;
  if (failed) std::rethrow_exception(failed);
}

uint16_t MemoFile::Commit() {
  FlushHeader();
  return DataFile::Commit();
}

void MemoFile::Write(int32_t position, const void* buffer, uint32_t count) {
  ForgetHeld();
  // A write over block 0 from outside replaces a header held in memory.
  if (count > 0 && (position == 0 || (position == -1 && Position() == 0))) headerHeld_ = headerDirty_ = false;
  DataFile::Write(position, buffer, count);
}

void MemoFile::Open() {
  Reset(kBlockSize);
  ForgetHeld();
  headerHeld_ = headerDirty_ = false;
  if (IsOpen()) state_ = kOpen;
}

void MemoFile::SetReadAhead(bool on) {
  KeepLoadedLines();
  ForgetHeld();
  if (on == readAhead_) return;
  readAhead_ = on;
  if (on) {
    ahead_.assign(size_t{kReadAheadBlocks} * kBlockSize, 0);
    aside_.assign(size_t{kAsideBlocks} * kBlockSize, 0);
  } else {
    ahead_.clear();
    ahead_.shrink_to_fit();
    aside_.clear();
    aside_.shrink_to_fit();
  }
}

void MemoFile::SetLineWidth(int width) { lineWidth_ = std::clamp(width, 1, 255); }

void MemoFile::ClearLines() { ForgetLines(); }

void MemoFile::ForgetLines() {
  lines_.FreeAll();
  loaded_.clear();
  loadedText_.clear();
  linesInBlock_ = false;
  listed_ = true;
}

void MemoFile::KeepLoadedLines() {
  if (!linesInBlock_) return;
  linesInBlock_ = false;
  for (LoadedLine& l : loaded_) {
    if (l.at == nullptr) continue;
    l.offset = static_cast<uint32_t>(loadedText_.size());
    loadedText_.append(l.at, l.size);
    l.at = nullptr;
  }
}

void MemoFile::ListLoadedLines() const {
  if (listed_) return;
  listed_ = true;
  for (const LoadedLine& l : loaded_) lines_.AddLine(l.tag, TextOf(l));
  loaded_.clear();
  loadedText_.clear();
  linesInBlock_ = false;
}

int MemoFile::LineCount() { return listed_ ? lines_.Count() : static_cast<int>(loaded_.size()); }

std::string MemoFile::GetLine(int i) { return std::string(LineView(i)); }

std::string_view MemoFile::LineView(int i) {
  if (!listed_ && i >= 0 && i < static_cast<int>(loaded_.size())) {
    const LoadedLine& l = loaded_[static_cast<size_t>(i)];
    lastTag_ = l.tag;
    return TextOf(l);
  }
  if (i < 0 || i >= lines_.Count()) {
    lines_.At(i);  // reports the list's index error
    return {};
  }
  lastTag_ = lines_.TagAt(i);
  return lines_.TextViewAt(i);
}

void MemoFile::PutLine(int i, std::string_view text) {
  ListLoadedLines();
  if (i < 0) {
    lines_.AddLine(kHardLine, text);
  } else if (i < lines_.Count()) {
    lines_.InsertLine(i, kHardLine, text);
  }
}

// ---- Blocks ------------------------------------------------------------------------------

uint64_t MemoFile::FileBytes() { return ByteSize(kCtxSize); }

uint32_t MemoFile::FetchBlock(int64_t n, const uint8_t*& data, bool useAhead) {
  // The buffers may be filled again: loaded lines kept as places in them are copied first.
  KeepLoadedLines();
  data = nullptr;
  if (n < 0 || n > kMaxBlocks) return 0;
  if (n == 0 && private_) {
    if (!headerHeld_) {
      header_.assign(kBlockSize, 0);
      Read(0, header_.data(), 1);
      headerGot_ = BytesMoved();
      headerHeld_ = LastResult() == dos::kOk;
    }
    data = header_.data();
    return headerGot_;
  }
  if (useAhead && readAhead_ && n > 0) {
    // Blocks read ahead only where the file is walked in order: a memo elsewhere is read a
    // few blocks at a time, so a table whose memos are not in record order does not read
    // (and read ahead) a stretch for every memo.
    Block* buffer = &ahead_;
    Held* held = &aheadHeld_;
    if (!aheadHeld_.Holds(n)) {
      const bool inOrder = aheadHeld_.first < 0 || aheadHeld_.Followed(n) || asideHeld_.Followed(n);
      if (inOrder) {
        aheadHeld_ = asideHeld_ = Held{};
        ReadAhead(static_cast<int32_t>(n), ahead_, kReadAheadBlocks);
        if (BytesMoved() == 0) return 0;
        aheadHeld_ = {n, BytesMoved()};
      } else {
        buffer = &aside_;
        held = &asideHeld_;
        if (!asideHeld_.Holds(n)) {
          asideHeld_ = Held{};
          Read(static_cast<int32_t>(n), aside_.data(), kAsideBlocks);
          if (BytesMoved() == 0) return 0;
          asideHeld_ = {n, BytesMoved()};
        }
      }
    }
    auto offset = static_cast<uint32_t>(n - held->first) * kBlockSize;
    data = buffer->data() + offset;
    return std::min(kBlockSize, held->bytes - offset);
  }
  block_.resize(kBlockSize);
  Read(static_cast<int32_t>(n), block_.data(), 1);
  data = block_.data();
  return BytesMoved();
}

uint64_t MemoFile::KnownEnd(int64_t n, uint32_t got) const {
  uint64_t end = uint64_t(n) * kBlockSize + got;
  // Every block read is in the file, so the end of any of them is a bound on its size.
  for (const Held& held : {aheadHeld_, asideHeld_}) {
    if (held.first >= 0) end = std::max<uint64_t>(end, uint64_t(held.first) * kBlockSize + held.bytes);
  }
  return end;
}

uint32_t MemoFile::ReadBlock(int64_t n, Block& block) {
  block.assign(kBlockSize, 0);
  const uint8_t* data = nullptr;
  uint32_t got = FetchBlock(n, data, false);
  if (got > 0) std::memcpy(block.data(), data, got);
  return got;
}

void MemoFile::WriteBlock(int64_t n, const Block& block) {
  if (n == 0 && private_) {
    header_ = block;
    headerGot_ = kBlockSize;
    headerHeld_ = headerDirty_ = true;
    return;
  }
  Write(static_cast<int32_t>(n), block.data(), 1);
}

void MemoFile::FlushHeader() {
  if (!headerDirty_ || !IsOpen()) return;
  headerDirty_ = false;
  DataFile::Write(0, header_.data(), 1);
}

// ---- Loading -----------------------------------------------------------------------------

void MemoFile::AddLoadedLine(uint8_t tag, std::string_view line, bool inBlock) {
  // A list that cannot grow ends the memo: what fits is kept.
  if (loaded_.size() >= ItemList::kMaxItems) return;
  // A line is held as a list item holds it: up to 255 characters.
  line = line.substr(0, TaggedTextList::kItemBlockSize - 2);
  if (inBlock) {
    loaded_.push_back({0, static_cast<uint16_t>(line.size()), tag, line.data()});
    linesInBlock_ = true;
    return;
  }
  loaded_.push_back({static_cast<uint32_t>(loadedText_.size()), static_cast<uint16_t>(line.size()), tag, nullptr});
  loadedText_.append(line);
}

void MemoFile::Load(int32_t block) {
  currentBlock_ = block;
  blockCount_ = 0;
  ForgetLines();
  listed_ = false;
  if (block == 0) return;
  if (!IsOpen()) {
    Report(103, kCtxRead);
    return;
  }
  const uint8_t* data = nullptr;
  uint32_t got = FetchFirstBlock(block, data);
  if (got == 0) return;
  uint32_t length = 0;
  if (SecondLayout() && !StartSecondLayout(block, data, got, length)) return;
  Scan(block, data, got, SecondLayout() ? kMemoHeaderBytes : 0, length);
}

uint32_t MemoFile::FetchFirstBlock(int32_t block, const uint8_t*& data) {
  // A block the file does not reach gives no bytes.
  data = nullptr;
  uint32_t got = block < 0 ? 0 : FetchBlock(block, data, true);
  if (got == 0) Error(kErrMemoBlockRange, kCtxMemoLoad);
  return got;
}

bool MemoFile::StartSecondLayout(int32_t block, const uint8_t* data, uint32_t got, uint32_t& length) {
  if (got < kMemoHeaderBytes || !HasMemoMark(data)) {
    Error(kErrBadMemoBlock, kCtxMemoHeader);
    return false;
  }
  length = bytes::GetU32(data + 4);
  uint64_t memoEnd = uint64_t(block) * kBlockSize + length;
  // The file size is asked only when the bytes read so far do not show that it holds the memo.
  if (length < kMemoHeaderBytes || (memoEnd > KnownEnd(block, got) && memoEnd > FileBytes())) {
    Error(kErrMemoLength, kCtxMemoLoad);
    return false;
  }
  return true;
}

// The text from `position` of the first block on: lines end at CR (0x0D) and where word wrap
// cuts them; LF is skipped, a soft line end (0x8D) joins with a blank; the memo ends at
// 0x1A, or (second layout) after `length` bytes counted from the start of its header.
void MemoFile::Scan(int32_t block, const uint8_t* data, uint32_t got, uint32_t position, uint32_t length) {
  const bool measured = SecondLayout();
  uint32_t counted = position;
  bool end = measured && length == kMemoHeaderBytes;
  std::string& line = line_;
  line.clear();
  const auto width = static_cast<size_t>(lineWidth_);
  while (!end && got > 0) {
    ++blockCount_;
    while (position < got && !end) {
      uint8_t b = data[position];
      if (!kControl.is[b]) {
        const auto stop =
            static_cast<uint32_t>(bytes::FindFirstOf<kEndMark, MemoFile::kSoftLine, kLineFeed, MemoFile::kHardLine>(
                                      data + position + 1, data + got) -
                                  data);
        const uint32_t run = stop - position;
        if (line.empty() && run <= width && stop < got && data[stop] == kHardLine &&
            (!measured || run < length - counted)) {
          // A whole line in the block, within the width and the memo: taken as it stands,
          // with its line end and the LF after it.
          AddLoadedLine(kHardLine, std::string_view(reinterpret_cast<const char*>(data) + position, run), true);
          position = stop + 1;
          counted += run + 1;
          if (position < got && data[position] == kLineFeed && (!measured || counted < length)) {
            ++position;
            ++counted;
          }
        } else {
          // A run of text bytes at once, up to the byte that makes the line longer than the
          // width or that completes the memo's length: the checks below are those of its
          // last byte, and none of the bytes before it would have triggered them.
          size_t n = std::min<size_t>(run, width + 1 - line.size());
          if (measured) n = std::min<size_t>(n, length - counted);
          line.append(reinterpret_cast<const char*>(data) + position, n);
          position += static_cast<uint32_t>(n);
          counted += static_cast<uint32_t>(n);
        }
      } else {
        switch (b) {
          case kEndMark:
            end = true;
            if (!line.empty()) AddLoadedLine(kHardLine, line);
            line.clear();
            break;
          case kSoftLine:
            if (!line.empty() && line.back() != ' ' && line.back() != '-') line += ' ';
            break;
          case kHardLine:
            AddLoadedLine(kHardLine, line);
            line.clear();
            break;
          default:  // kLineFeed
            break;
        }
        ++position;
        ++counted;
      }
      if (line.size() > width) {
        size_t cut = line.find_last_of(" -");
        size_t keep = cut == std::string::npos ? width : cut + 1;
        AddLoadedLine(kSoftLine, std::string_view(line).substr(0, keep));
        line.erase(0, keep);
      }
      if (measured && counted == length) {
        end = true;
        if (!line.empty()) AddLoadedLine(kHardLine, line);
        line.clear();
      }
      if (loaded_.size() >= ItemList::kMaxItems) end = true;
    }
    if (end) break;
    got = FetchBlock(int64_t{block} + blockCount_, data, true);
    position = 0;
  }
  if (!end) {
    // The file ended inside the memo: keep what was read, then report the damage.
    if (!line.empty()) AddLoadedLine(kHardLine, line);
    line.clear();
    Error(measured ? kErrMemoLength : kErrMemoUnterminated, kCtxMemoLoad);
  }
}

int32_t MemoFile::CountBlocks(int32_t block) {
  if (block <= 0 || !IsOpen()) return 0;
  uint64_t fileBytes = FileBytes();
  if (uint64_t(block) * kBlockSize >= fileBytes) return 0;
  Block buffer;
  if (SecondLayout()) {
    uint32_t got = ReadBlock(block, buffer);
    if (got < kMemoHeaderBytes || !HasMemoMark(buffer.data())) return 0;
    uint32_t length = bytes::GetU32(buffer.data() + 4);
    // A damaged length must not hand live blocks to the free list.
    if (length < kMemoHeaderBytes || uint64_t(block) * kBlockSize + length > fileBytes) return 0;
    return static_cast<int32_t>(length / kBlockSize + 1);
  }
  int32_t count = 0;
  for (int64_t n = block;; ++n) {
    uint32_t got = ReadBlock(n, buffer);
    if (got == 0) break;
    ++count;
    if (std::find(buffer.begin(), buffer.begin() + got, kEndMark) != buffer.begin() + got) break;
    if (got < kBlockSize) break;
  }
  return count;
}

// ---- Saving ------------------------------------------------------------------------------

void MemoFile::ReleaseBlocks(int32_t block) {
  if (!SecondLayout()) return;
  int32_t n = CountBlocks(block);
  if (n == 0) return;
  Block header;
  ReadBlock(0, header);
  Block node(kBlockSize, 0);
  std::memcpy(node.data(), header.data(), 4);  // next = the old head of the list
  bytes::PutU32(node.data() + 4, static_cast<uint32_t>(n));
  WriteBlock(block, node);
  bytes::PutU32(header.data(), static_cast<uint32_t>(block));
  bytes::PutU32(header.data() + 4, 0);
  WriteBlock(0, header);
}

int32_t MemoFile::FindFreeRun(int64_t needed) {
  Block header;
  ReadBlock(0, header);
  uint64_t fileBytes = FileBytes();
  int64_t end = static_cast<int64_t>((fileBytes + kBlockSize - 1) / kBlockSize);
  if (fileBytes == 0) {
    bytes::PutU32(header.data(), 1);
    WriteBlock(0, header);
    end = 1;
  }
  int64_t previous = 0;
  Block previousBlock = header;
  int64_t node = bytes::GetU32(header.data());
  int64_t first = 0, successor = 0;
  // A damaged list (a loop, a node outside the file) ends the walk at the end of the file.
  for (int64_t steps = 0;; ++steps) {
    if (node == end || node <= 0 || node > end || steps > end) {
      first = end;
      successor = end + needed;
      break;
    }
    Block nodeBlock;
    if (ReadBlock(node, nodeBlock) < 8) {
      // The last block is not a whole node: the free space starts there.
      first = node;
      successor = node + needed;
      break;
    }
    int64_t runLength = bytes::GetU32(nodeBlock.data() + 4);
    int64_t next = bytes::GetU32(nodeBlock.data());
    if (runLength < needed) {
      previous = node;
      previousBlock = nodeBlock;
      node = next;
      continue;
    }
    first = node;
    if (runLength > needed) {
      Block rest(kBlockSize, 0);
      bytes::PutU32(rest.data(), static_cast<uint32_t>(next));
      bytes::PutU32(rest.data() + 4, static_cast<uint32_t>(runLength - needed));
      successor = node + needed;
      if (successor > kMaxBlocks) break;
      WriteBlock(successor, rest);
    } else {
      successor = next;
    }
    break;
  }
  if (first + needed > kMaxBlocks || successor > 0xFFFFFFFFll) {
    Error(kErrMemoBlockRange, kCtxMemoSave);
    return 0;
  }
  bytes::PutU32(previousBlock.data(), static_cast<uint32_t>(successor));
  WriteBlock(previous, previousBlock);
  return static_cast<int32_t>(first);
}

int32_t MemoFile::Allocate(uint32_t bytes) {
  if (SecondLayout()) {
    int64_t needed = (int64_t{bytes} + kMemoHeaderBytes) / kBlockSize + 1;
    if (currentBlock_ > 0) ReleaseBlocks(currentBlock_);
    int32_t first = FindFreeRun(needed);
    currentBlock_ = first;
    blockCount_ = first == 0 ? 0 : static_cast<int>(needed);
    return first;
  }
  int64_t needed = int64_t{bytes} / kBlockSize + 1;
  if (currentBlock_ > 0 && CountBlocks(currentBlock_) >= needed) {
    blockCount_ = static_cast<int>(needed);
    return currentBlock_;
  }
  Block header;
  ReadBlock(0, header);
  int64_t next = bytes::GetU32(header.data());
  if (next == 0) {
    // A header without a next block would let the memo overwrite it.
    next = std::max<int64_t>(1, static_cast<int64_t>((FileBytes() + kBlockSize - 1) / kBlockSize));
  }
  if (next + needed > kMaxBlocks) {
    Error(kErrMemoBlockRange, kCtxMemoSave);
    currentBlock_ = 0;
    blockCount_ = 0;
    return 0;
  }
  bytes::PutU32(header.data(), static_cast<uint32_t>(next + needed));
  WriteBlock(0, header);
  currentBlock_ = static_cast<int32_t>(next);
  blockCount_ = static_cast<int>(needed);
  return currentBlock_;
}

std::vector<uint8_t> MemoFile::BuildText(uint32_t bytes) const {
  ListLoadedLines();
  std::vector<uint8_t> text;
  text.reserve(bytes + kBlockSize + kMemoHeaderBytes);
  if (SecondLayout()) {
    text = {0xFF, 0xFF, 0x08, 0x00, 0, 0, 0, 0};
    bytes::PutU32(text.data() + 4, bytes + kMemoHeaderBytes);
  }
  for (int i = 0; i < lines_.Count(); ++i) {
    // An item is its tag, its length and its characters.
    const auto* item = static_cast<const uint8_t*>(lines_.At(i));
    if (item != nullptr) text.insert(text.end(), item + 2, item + 2 + item[1]);
    text.push_back(item != nullptr ? item[0] : 0);
    text.push_back(kLineFeed);
  }
  if (SecondLayout()) {
    // A text that ends exactly on a block boundary is followed by one zero block.
    text.resize((text.size() / kBlockSize + 1) * kBlockSize, 0);
  } else {
    // Two end marks; the second is left out when the first fills a block.
    text.push_back(kEndMark);
    if (text.size() % kBlockSize != 0) text.push_back(kEndMark);
    text.resize((text.size() + kBlockSize - 1) / kBlockSize * kBlockSize, 0);
  }
  return text;
}

int32_t MemoFile::Save(int32_t block) {
  bool locked = false;
  if (Shared()) {
    locked = RetryLock(kMemoLockTries, kMemoLockPauseMicros, [this] { return Lock(0, 1) == dos::kOk; });
    if (!locked) Error(dos::kAccessDenied, kCtxMemoLock);  // goes on without the lock
  }
  struct Unlocker {
    MemoFile* file;
    bool locked;
    ~Unlocker() {
      if (!locked) return;
      try {
        file->Unlock();
      } catch (...) {  // a commit failing on unlock has been reported already
      }
    }
  } unlocker{this, locked};

  currentBlock_ = block;
  ListLoadedLines();
  uint32_t total = lines_.TotalSize();
  if (total == 0) return 0;
  int32_t first = Allocate(total);
  if (first == 0) return 0;
  std::vector<uint8_t> text = BuildText(total);
  // All the memo's blocks in one write.
  Write(first, text.data(), static_cast<uint32_t>(text.size() / kBlockSize));
  return currentBlock_;
}

}  // namespace kade
