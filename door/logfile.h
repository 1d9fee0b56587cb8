// The BBS log file as the log viewer reads it: a text file that may be hundreds of
// megabytes long and that the BBS writes to while the sysop looks at it.
//
// Opening counts only the first stretch of the file, enough for the first screen; the
// owner counts on in slices (CountSome) while nothing else is to do, so nothing waits for
// the whole file. The count keeps the position of every 64th line start (a few hundred
// kilobytes for a 200 MB log). A counted line's text is read from the file when it is
// asked for, a block of 64 lines at a time, and a few blocks stay cached. Lines beyond
// the count are reached by their position (LineBefore, LineAfter, LineAt), which is how
// the last screen of a large log shows before the count gets there.
//
// The file is opened read-only and denying nothing. Refresh, called now and then, sees
// lines the BBS appended (the count goes on), and a file that became shorter, was
// rewritten or was replaced at its name (rotation): that one is counted again from the
// start.
//
// Lines end at CR, LF or CR LF; a Ctrl-Z ends the text, as for any DOS text file. A line
// longer than kMaxLogLine characters is shown cut to that length. Positions and counts are
// 32 bits, as for every file the door reads.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/file_handle.h"

namespace kade {

inline constexpr uint32_t kMaxLogLine = 4096;

class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens the file (a DOS or host name) and counts its first kFirstStretch bytes. Returns 0
  // or the DOS code of the failure; after a failure the log is empty. Opening again first
  // closes the previous file.
  uint16_t Open(std::string_view name);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

  // ---- The count ----
  // Counts up to `bytes` more of the file. Returns false when there was nothing left to
  // count (or the file could not be read: ReadError).
  bool CountSome(uint32_t bytes);
  // Counts whatever is left (tests, the benchmark, batch use).
  void CountAll();
  bool Counted() const { return counted_ >= textEnd_; }
  // Bytes counted from the start, and the file's length when last looked at.
  uint32_t CountedBytes() const { return counted_; }
  uint32_t FileLength() const { return size_; }
  // Lines counted so far (all of them once Counted) and the longest of them (after cutting
  // at kMaxLogLine).
  uint32_t LineCount() const { return lines_; }
  uint32_t LongestLine() const { return longest_; }
  // The text of counted line i (0-based; "" past the count or when the file can no longer
  // be read).
  std::string Line(uint32_t i);
  // The start of counted line i, and the number of the counted line that starts at `start`.
  uint32_t LineStart(uint32_t i);
  uint32_t LineNumberAt(uint32_t start);

  // ---- Lines by position, counted or not ----
  // The end of the text as far as it is known: the count's end once it is complete, else
  // the file's length or a Ctrl-Z near its end.
  uint32_t TextEnd();
  // The start of the line before the one that starts at `start` (or of the last line, for
  // start == TextEnd()); false at the first line.
  bool LineBefore(uint32_t start, uint32_t& before);
  // The start of the line after the one that starts at `start`; false at the last line.
  bool LineAfter(uint32_t start, uint32_t& after);
  // The text of the line that starts at `start`, cut at kMaxLogLine.
  std::string LineAt(uint32_t start);

  // ---- Following the file ----
  enum class Change {
    kNone,        // nothing new
    kGrew,        // lines were appended: the count goes on
    kRestarted,   // shorter, rewritten or replaced: counted again from the start
    kUnreadable,  // the file at the name cannot be opened, or reading failed
  };
  Change Refresh();
  // 0, or the DOS code of the last failed read (the lines it should have given show empty
  // until the next Refresh reads them again).
  uint16_t ReadError() const { return readError_; }

  // ---- Finding text ----
  enum class Found { kYes, kNo, kStopped };
  // Looks for `text`, case-blind (letters of code page 437), in the lines that start at or
  // after `from` (forward) or before it (backward); a line holds the text when it shows it
  // within its first kMaxLogLine characters. On kYes, `start` is that line's start and
  // `column` where the text begins in it. `stop` is asked between stretches of the file;
  // when it says true the search ends with kStopped.
  Found Find(std::string_view text, uint32_t from, bool forward, const std::function<bool()>& stop, uint32_t& start,
             uint32_t& column);

  // Bytes held for the index and the cache (for the benchmark).
  size_t MemoryUse() const;

  static constexpr uint32_t kLinesPerBlock = 64;
  static constexpr size_t kCachedBlocks = 8;
  static constexpr uint32_t kFirstStretch = 1u << 18;

 private:
  struct Block {
    uint32_t number;
    std::vector<std::string> lines;
  };
  const Block& LoadBlock(uint32_t block);
  // Forgets the count and counts from the start again.
  void Restart();
  // Drops the cached blocks that the count or new lines may still change.
  void DropOpenBlocks();
  bool ReadAt(uint32_t pos, uint8_t* buffer, uint32_t count, uint32_t& moved);
  // What the first bytes of the file are now (to see a rewrite).
  std::string Head();

  dos::FileHandle file_;
  std::string name_;
  uint32_t size_ = 0;     // the file's length when last looked at
  uint32_t textEnd_ = 0;  // size_, or the first Ctrl-Z once the count met it
  bool ctrlZ_ = false;    // the count met a Ctrl-Z
  uint32_t counted_ = 0;
  uint32_t lines_ = 0;
  uint32_t longest_ = 0;
  uint32_t lineLength_ = 0;  // of the line the count is in
  struct SplitState {
    bool inLine = false;     // inside a line (its start was seen)
    bool pendingCR = false;  // the last byte was a CR: an LF next belongs to it
  } split_;
  bool complained_ = false;                         // kUnreadable was told for the present trouble
  uint32_t tailEnd_ = 0, tailEndFor_ = UINT32_MAX;  // TextEnd before the count is done
  uint16_t readError_ = 0;
  std::string head_;
  std::vector<uint32_t> blockStart_;  // file position of line k * kLinesPerBlock
  std::list<Block> cache_;            // most recently used first
  std::vector<uint8_t> buffer_;
};

}  // namespace kade
