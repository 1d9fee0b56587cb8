#include "door/msgbase.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/errorlog.h"
#include "common/refusal.h"
#include "platform/dos/bytes.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace kade {

namespace {

// Read/write access with no sharing restrictions: the BBS and its tools keep the same files
// open while we read.
constexpr uint8_t kShareAllMode = 0x42;
// Read access with no sharing restrictions, for a base this user may not write.
constexpr uint8_t kReadShareAllMode = 0x40;
// The index is searched in chunks of this many records, one read each.
constexpr uint32_t kIndexChunk = 5000;
// Text blocks are read this many at a time.
constexpr uint32_t kBlocksPerRead = 64;
constexpr size_t kPieceSize = 255;

// The slots of kMessageBaseFiles.
enum FileSlot { kInfo, kIdx, kHdr, kToIdx, kTxt, kFileCount };
static_assert(kFileCount == kMessageBaseFiles.size());

struct ReaderState {
  bool open = false;
  bool exitStepInstalled = false;
  std::string path;
  int handles[kFileCount] = {};
  std::array<uint8_t, kMsgInfoRecordSize> msgInfo{};
};

ReaderState& State() {
  static ReaderState state;
  return state;
}

// A short string of at most `max` characters stored at `offset` (length byte first).
std::string FieldText(const std::array<uint8_t, kMsgHdrRecordSize>& record, size_t offset, size_t max) {
  return bytes::GetShortString(record.data() + offset, max);
}

uint32_t RecordCount(int handle, uint32_t recordSize) {
  uint32_t size = 0;
  if (CheckIo(dos::FileSize(handle, size)) != 0) return 0;
  return size / recordSize;
}

// Reads `count` bytes at `position`; a short read is a read fault. False when the read
// failed with I/O checking off.
bool ReadExactly(int handle, uint64_t position, void* buffer, uint32_t count) {
  if (position + count > std::numeric_limits<uint32_t>::max()) return CheckIo(dos::kReadFault) == 0;
  uint32_t moved = 0;
  if (CheckIo(dos::ReadAt(handle, static_cast<uint32_t>(position), buffer, count, moved)) != 0) return false;
  if (moved < count) return CheckIo(dos::kReadFault) == 0;
  return true;
}

// Examines index records [first, first + count) from the last to the first and gives the
// index of the newest live one of `board`, or -1.
int32_t SearchChunk(std::vector<uint8_t>& buffer, uint32_t first, uint32_t count, uint8_t board) {
  if (!ReadExactly(State().handles[kIdx], uint64_t{first} * kMsgIdxRecordSize, buffer.data(),
                   count * kMsgIdxRecordSize))
    return -1;
  for (uint32_t i = count; i-- > 0;) {
    MsgIdxRecord record = ParseMsgIdxRecord(buffer.data() + i * kMsgIdxRecordSize);
    if (record.board == board && record.live()) return static_cast<int32_t>(first + i);
  }
  return -1;
}

// Searches the index below record `end` backwards, chunk by chunk.
int32_t SearchBelow(uint32_t end, uint8_t board) {
  std::vector<uint8_t> buffer(kIndexChunk * kMsgIdxRecordSize);
  while (end > 0) {
    uint32_t first = end > kIndexChunk ? end - kIndexChunk : 0;
    int32_t found = SearchChunk(buffer, first, end - first, board);
    if (found >= 0) return found;
    end = first;
  }
  return -1;
}

}  // namespace

MsgIdxRecord ParseMsgIdxRecord(const uint8_t* bytes) {
  MsgIdxRecord record;
  record.messageNumber = bytes::GetI16(bytes);
  record.board = bytes[2];
  return record;
}

int16_t MsgHdrRecord::messageNumber() const { return bytes::GetI16(bytes.data()); }
uint16_t MsgHdrRecord::firstBlock() const { return bytes::GetU16(bytes.data() + 8); }
uint16_t MsgHdrRecord::blockCount() const { return bytes::GetU16(bytes.data() + 10); }
uint8_t MsgHdrRecord::board() const { return bytes[26]; }
std::string MsgHdrRecord::postTime() const { return FieldText(bytes, 27, 5); }
std::string MsgHdrRecord::postDate() const { return FieldText(bytes, 33, 8); }
std::string MsgHdrRecord::addressee() const { return FieldText(bytes, 42, 35); }
std::string MsgHdrRecord::sender() const { return FieldText(bytes, 78, 35); }
std::string MsgHdrRecord::subject() const { return FieldText(bytes, 114, 72); }

std::string MessageBaseDirectory(std::string_view path) {
  std::string dir(path);
  bool bareDrive = dir.size() == 2 && dir[1] == ':';
  if (!dir.empty() && !bareDrive && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir;
}

void OpenMessageBase(std::string_view path) {
  ReaderState& state = State();
  if (!state.exitStepInstalled) {
    state.exitStepInstalled = true;
    AddExitStep("message base", [] { CloseMessageBase(); });
  }
  if (state.open) return;
  state.path = MessageBaseDirectory(path);

  int opened = 0;
  uint16_t failure = 0;
  std::string refusal;
  bool readOnly[kFileCount] = {};
  for (; opened < kFileCount; ++opened) {
    std::string name = state.path + kMessageBaseFiles[opened].name;
    int handle = 0;
    uint16_t code = dos::Open(name, kShareAllMode, handle);
    // The BBS owns its base: files of the BBS user, or a read-only mount, are read through
    // a read-only handle, as reading is all this reader does with them.
    if (code == dos::kAccessDenied || code == dos::kWriteProtected) {
      code = dos::Open(name, kReadShareAllMode, handle);
      readOnly[opened] = code == 0;
    }
    // Only a file that is not there is created, and never over one that appears meanwhile:
    // any other refusal must not empty a file the BBS holds.
    if (code == dos::kFileNotFound) {
      code = dos::CreateNew(name, handle);
      if (code == dos::kFileExists) code = dos::Open(name, kShareAllMode, handle);
      if (code != 0 && code != dos::kPathNotFound && code != dos::kInvalidDrive)
        refusal = std::string(kMessageBaseFiles[opened].name) + " of the message base " + state.path +
                  " is missing and cannot be created there (" + ErrorText(code) +
                  "); the reading needs all five files, and making a missing one needs write access";
    }
    if (code != 0) {
      failure = code;
      break;
    }
    state.handles[opened] = handle;
  }
  if (failure != 0) {
    while (opened-- > 0) dos::Close(state.handles[opened]);
    if (!refusal.empty()) throw JobRefused(failure, refusal);
    CheckIo(failure);
    return;
  }
  state.open = true;

  int info = state.handles[kInfo];
  if (RecordCount(info, kMsgInfoRecordSize) >= 1) {
    ReadExactly(info, 0, state.msgInfo.data(), kMsgInfoRecordSize);
  } else if (readOnly[kInfo]) {
    CloseMessageBase();
    throw JobRefused(dos::kAccessDenied, std::string(kMessageBaseFiles[kInfo].name) + " of the message base " +
                                             state.path +
                                             " is empty and cannot be given its first record: that needs write access, "
                                             "and the file is read-only here");
  } else {
    state.msgInfo.fill(0);
    uint32_t moved = 0;
    uint16_t code = dos::WriteAt(info, 0, state.msgInfo.data(), kMsgInfoRecordSize, moved);
    if (code == 0 && moved < kMsgInfoRecordSize) code = dos::kWriteFault;
    CheckIo(code);
  }
}

void CloseMessageBase() {
  ReaderState& state = State();
  if (!state.open) return;
  state.open = false;
  uint16_t failure = 0;
  for (int i = 0; i < kFileCount; ++i) {
    uint16_t code = dos::Close(state.handles[i]);
    if (failure == 0) failure = code;
    state.handles[i] = 0;
  }
  CheckIo(failure);
}

bool MessageBaseIsOpen() { return State().open; }

int32_t FindLastMessage(uint8_t board) {
  if (!State().open) return -1;
  return SearchBelow(RecordCount(State().handles[kIdx], kMsgIdxRecordSize), board);
}

int32_t FindPreviousMessage(int32_t index) {
  if (!State().open || index <= 0) return -1;
  uint8_t bytes[kMsgIdxRecordSize];
  if (!ReadExactly(State().handles[kIdx], uint64_t(index) * kMsgIdxRecordSize, bytes, kMsgIdxRecordSize)) return -1;
  return SearchBelow(static_cast<uint32_t>(index), ParseMsgIdxRecord(bytes).board);
}

void ReadMessageHeader(int32_t index, MsgHdrRecord& header) {
  header.bytes.fill(0);
  if (!State().open || index < 0) return;
  uint64_t position = uint64_t(index) * kMsgHdrRecordSize;
  if (position + kMsgHdrRecordSize > std::numeric_limits<uint32_t>::max()) return;
  uint32_t moved = 0;
  uint16_t code = dos::ReadAt(State().handles[kHdr], static_cast<uint32_t>(position), header.bytes.data(),
                              kMsgHdrRecordSize, moved);
  if (code != 0) {
    CheckIo(code);
    header.bytes.fill(0);
  } else if (moved < kMsgHdrRecordSize) {
    // The header file ends before this record: there is no header to read.
    header.bytes.fill(0);
  }
}

MessageText ReadMessageText(const MsgHdrRecord& header) {
  MessageText text;
  if (!State().open) return text;
  uint32_t remaining = header.blockCount();
  uint64_t position = uint64_t{header.firstBlock()} * kMsgTxtRecordSize;
  std::vector<uint8_t> buffer(kBlocksPerRead * kMsgTxtRecordSize);
  bool first = true;
  while (remaining > 0) {
    uint32_t blocks = std::min(remaining, kBlocksPerRead);
    if (!ReadExactly(State().handles[kTxt], position, buffer.data(), blocks * kMsgTxtRecordSize)) break;
    for (uint32_t b = 0; b < blocks; ++b) {
      const uint8_t* block = buffer.data() + b * kMsgTxtRecordSize;
      std::string_view chars(reinterpret_cast<const char*>(block + 1), block[0]);
      if (first) {
        text.pieces.emplace_back(chars);
        first = false;
        continue;
      }
      std::string& last = text.pieces.back();
      size_t fill = std::min(chars.size(), kPieceSize - last.size());
      last.append(chars.substr(0, fill));
      if (fill < chars.size()) text.pieces.emplace_back(chars.substr(fill));
    }
    remaining -= blocks;
    position += uint64_t{blocks} * kMsgTxtRecordSize;
  }
  return text;
}

void FreeMessageText(MessageText& text) {
  text.pieces.clear();
  text.pieces.shrink_to_fit();
}

bool ForEachTextLine(const MessageText& text, const TextLineCallback& callback, int width, bool withKludges) {
  const auto& pieces = text.pieces;
  if (pieces.empty()) return false;
  const size_t take = static_cast<size_t>(std::clamp(width, 1, 254)) + 1;
  size_t piece = 0;
  size_t p = 1;  // position in the current piece, from 1
  while (true) {
    const std::string& current = pieces[piece];
    std::string line = current.substr(std::min(p - 1, current.size()), take);
    if (line.size() < take && line.find('\r') == std::string::npos && piece + 1 < pieces.size())
      line += pieces[piece + 1].substr(0, take - line.size());

    size_t cr = line.find('\r');
    if (cr != std::string::npos) {
      line.resize(cr + 1);
    } else if (line.size() == take) {
      size_t space = line.rfind(' ');
      if (space != std::string::npos) line.resize(space + 1);
      else line.pop_back();
    }

    // Advance past what the line used, into the next piece when it reached its end.
    const size_t used = line.size();
    bool more = true;
    if (p <= kPieceSize && used > kPieceSize - p) {
      p = used - (kPieceSize - p);
      more = ++piece < pieces.size();
    } else {
      p += used;
    }

    if (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\x8d'; }), line.end());

    if (withKludges || line.empty() || line[0] != '\x01') {
      if (callback(line)) return true;
    }
    if (!more || used == 0) return false;
    if (piece + 1 == pieces.size() && p > pieces[piece].size()) return false;
  }
}

}  // namespace kade
