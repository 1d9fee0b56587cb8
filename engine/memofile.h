// MemoFile: the memo file (.DBT) of a table, in both layouts: the first (dBase III, table
// version 0x83) and the second (dBase IV, version 0x8B). The layouts are written up in
// docs/formats/dbt.md.
//
// A memo field of a record holds only a block number; the memo file keeps the text. One
// memo at a time is loaded as lines (word-wrapped at the line width, 70), read and changed
// line by line, and saved back; Save returns the block number that the caller stores in the
// memo field. A loaded memo's lines are places in the block read from the file, as long as
// no other block is read, and otherwise in one text they are copied to, so reading memo
// after memo (the listing, the extractions) makes no item or copy per line; it becomes
// a list of lines when it is changed or its list is asked for (PutLine, Save, Lines). Most users go through the table
// (DbfTable::LoadMemo, MemoLine, PutMemoLine, SaveMemo), which owns its MemoFile.
//
// Lines carry a tag: 0x0D for a line the writer ended (hard), 0x8D for one that word wrap
// made (soft). Lines added with PutLine are hard lines.
//
// Failures go to Error(code, context): the default ends the program with a run-time error;
// an error sink given at construction receives them instead (the table passes its own
// Error). A damaged memo (block outside the file, bad length, no end mark) is reported
// when loaded; the lines read before the damage stay in the list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/datafile.h"
#include "engine/itemlist.h"

namespace kade {

class MemoFile : public DataFile {
 public:
  using ErrorSink = std::function<void(uint16_t code, uint16_t context)>;

  static constexpr uint32_t kBlockSize = 512;
  static constexpr int kDefaultLineWidth = 70;
  static constexpr uint8_t kHardLine = 0x0D;
  static constexpr uint8_t kSoftLine = 0x8D;

  enum State : uint8_t { kNoFile = 0, kClosed = 1, kOpen = 2 };

  // Blocks read at once while the read-ahead is on (262144 bytes).
  static constexpr uint32_t kReadAheadBlocks = 512;
  // Blocks read at once for a memo away from the read-ahead (4096 bytes).
  static constexpr uint32_t kAsideBlocks = 8;

  // tableName: the table's name without extension (".DBT" is appended); version: the
  // table's version byte, 0x8B for the second layout, anything else the first. A missing
  // file reports (2, 6101) and leaves state 0. `isPrivate`: the memo file of a private table
  // (engine/dbffile.h): opened unshared, its size followed in memory, and its header block
  // kept in memory and written when the file is closed or committed.
  MemoFile(std::string_view tableName, uint8_t version, ErrorSink sink = nullptr, bool isPrivate = false);
  // Done: Close, then the DataFile part.
  ~MemoFile() override;

  void Error(uint16_t code, uint16_t context) override;
  // Writes a header kept in memory, empties the line list, closes the file, state 1.
  void Close() override;
  // Writes a header kept in memory, then forces the file to disk.
  uint16_t Commit() override;
  // Writes to the file and forgets what the read-ahead holds.
  void Write(int32_t position, const void* buffer, uint32_t count) override;

  // The read-ahead for reading memos in file order (the table turns it on with its read
  // cache): the first block asked for, and one just past the blocks read, bring in
  // kReadAheadBlocks blocks from it in one read while the file's next stretches are read
  // ahead, and the memos that follow are loaded from there without a file access. A memo
  // elsewhere (in a table whose memos are not in record order) is read kAsideBlocks blocks
  // at a time beside it, and the read-ahead stays for the memos that come back to it; one
  // just past those blocks moves the read-ahead there. Like the table's read cache it may
  // hold what another program has changed since; this object's own writes empty it. Off
  // at construction.
  void SetReadAhead(bool on);
  bool ReadAheadOn() const { return readAhead_; }

  // ---- Operations (virtual, in slot order after those of DataFile) ----
  // Finds room for a memo of `bytes` text bytes (line bytes with their ends) and sets
  // CurrentBlock() and BlockCount(). First layout: in place when the old memo has enough
  // blocks, else at the next free block of the header. Second layout: releases the old
  // memo, then takes the first free run that is long enough, else the end of the file.
  // Returns the first block, or 0 when the memo file is damaged (reported).
  virtual int32_t Allocate(uint32_t bytes);
  // Second layout: puts the memo's blocks at the head of the free list. First layout:
  // nothing (blocks of replaced memos are never reused).
  virtual void ReleaseBlocks(int32_t block);
  // Blocks of the memo at block: first layout up to and including the one holding a 0x1A
  // (or to the end of the file); second layout length div 512 + 1 from its header, 0 when
  // the header is missing or damaged.
  virtual int32_t CountBlocks(int32_t block);
  virtual void ClearLines();
  // Loads the memo at block into lines (block 0: no memo, an empty list).
  virtual void Load(int32_t block);
  // Text of line i (from 0) and LastTag(); an index outside the list reports the list's
  // error 213.
  virtual std::string GetLine(int i);
  // GetLine without a copy: the text stays valid until the lines change (Load, PutLine,
  // ClearLines). Sets LastTag() as GetLine does.
  std::string_view LineView(int i);
  // i < 0 appends a hard line; 0 <= i < LineCount() inserts one before line i; else nothing.
  virtual void PutLine(int i, std::string_view text);
  virtual int LineCount();
  // Writes the lines as the memo that was at block (0 for a new memo) under the byte-0
  // lock; returns the memo's first block, 0 for an empty list (nothing is written then).
  virtual int32_t Save(int32_t block);
  // The wrap width for loading (1..255).
  virtual void SetLineWidth(int width);
  // State 0 or 1 -> 2: opens the file in whole blocks.
  virtual void Open();

  // ---- Fields ----
  uint8_t Version() const { return version_; }
  bool SecondLayout() const { return version_ == 0x8B; }
  State MemoState() const { return state_; }
  const TaggedTextList& Lines() const {
    ListLoadedLines();
    return lines_;
  }
  uint8_t LastTag() const { return lastTag_; }
  int32_t CurrentBlock() const { return currentBlock_; }
  int BlockCount() const { return blockCount_; }
  int LineWidth() const { return lineWidth_; }

 private:
  using Block = std::vector<uint8_t>;
  // Points data at block n and returns the bytes of it the file gave (0..512; nothing
  // beyond them is valid). A private file's block 0 comes from memory; with useAhead (Load
  // only: what Save reads must be fresh) and the read-ahead on, through the read-ahead.
  uint32_t FetchBlock(int64_t n, const uint8_t*& data, bool useAhead);
  // Forgets what the read-ahead and the blocks beside it hold.
  void ForgetHeld() { aheadHeld_ = asideHeld_ = Held{}; }
  // Reads block n into a 512-byte buffer (zero beyond what the file holds); returns the
  // bytes the file gave.
  uint32_t ReadBlock(int64_t n, Block& block);
  void WriteBlock(int64_t n, const Block& block);
  uint64_t FileBytes();
  // The end of the bytes known to be in the file from block n on, having fetched `got`.
  uint64_t KnownEnd(int64_t n, uint32_t got) const;
  // A private file: writes the header block kept in memory when it was changed.
  void FlushHeader();
  // The memo text as written: lines with their end bytes and 0x0A, the layout's header or
  // end marks, zero-filled to whole blocks.
  std::vector<uint8_t> BuildText(uint32_t bytes) const;
  int32_t FindFreeRun(int64_t needed);
  // Loading, in three steps: the memo's first block fetched, the layout's start of the memo
  // (the second layout's header read and checked; false when damaged, reported), and the
  // scan of its text into lines, block by block, to its end.
  uint32_t FetchFirstBlock(int32_t block, const uint8_t*& data);
  bool StartSecondLayout(int32_t block, const uint8_t* data, uint32_t got, uint32_t& length);
  void Scan(int32_t block, const uint8_t* data, uint32_t got, uint32_t position, uint32_t length);
  // Appends a completed line to the loaded memo, unless the list would be full. A line
  // that lies in a block just fetched is kept as a place in that block (inBlock) until a
  // block is fetched again; other lines are copied.
  void AddLoadedLine(uint8_t tag, std::string_view line, bool inBlock = false);
  // Copies the loaded lines still kept in a fetched block into loadedText_.
  void KeepLoadedLines();
  // The loaded lines become the list of lines (for changing or saving them).
  void ListLoadedLines() const;
  // Forgets the loaded lines and the list.
  void ForgetLines();

  // A loaded line: its tag and its place, in a fetched block (at) or in loadedText_.
  struct LoadedLine {
    uint32_t offset;
    uint16_t size;
    uint8_t tag;
    const char* at;
  };
  std::string_view TextOf(const LoadedLine& l) const {
    return l.at != nullptr ? std::string_view(l.at, l.size) : std::string_view(loadedText_).substr(l.offset, l.size);
  }

  uint8_t version_;
  State state_ = kNoFile;
  // The lines are either loaded (loaded_ holds them, lines_ is empty) or listed (lines_).
  mutable TaggedTextList lines_{50, 10};
  mutable std::vector<LoadedLine> loaded_;
  mutable std::string loadedText_;
  mutable bool linesInBlock_ = false;  // some loaded lines are places in a fetched block
  mutable bool listed_ = true;
  uint8_t lastTag_ = 0;
  int32_t currentBlock_ = 0;
  int blockCount_ = 0;
  int lineWidth_ = kDefaultLineWidth;
  ErrorSink sink_;

  std::string line_;  // a line being assembled by the scan
  Block block_;       // a block read without the read-ahead
  bool readAhead_ = false;
  // Blocks of the file held in a buffer: `bytes` of them from block `first` on.
  struct Held {
    int64_t first = -1;  // -1: none
    uint32_t bytes = 0;
    bool Holds(int64_t n) const { return first >= 0 && n >= first && uint64_t(n - first + 1) * kBlockSize <= bytes; }
    // n lies just past the blocks held: the file is walked in order.
    bool Followed(int64_t n) const {
      const int64_t end = first + bytes / kBlockSize;
      return first >= 0 && n >= end && n < end + kAsideBlocks;
    }
  };
  Block ahead_;  // the read-ahead
  Held aheadHeld_;
  Block aside_;  // blocks of a memo away from the read-ahead
  Held asideHeld_;
  bool private_ = false;
  bool headerHeld_ = false;   // private: block 0 is in header_
  bool headerDirty_ = false;  // private: header_ differs from the file's block 0
  uint32_t headerGot_ = 0;    // bytes the file gave for block 0
  Block header_;
};

}  // namespace kade
