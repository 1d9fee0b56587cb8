// The BBS log file as the log viewer reads it: a text file that may be hundreds of
// megabytes long and that the BBS may be writing to while the sysop looks at it.
//
// Opening scans the file once to count its lines and find the longest, keeping only the
// position of every 64th line start (a few hundred kilobytes for a 200 MB log). A line's
// text is read from the file when it is asked for, a block of 64 lines at a time, and a few
// blocks stay cached, so scrolling reads only what the screen shows. The file is opened
// read-only and denying nothing, and only its length at opening is shown: lines the BBS
// appends later appear when the viewer is opened again.
//
// Lines end at CR, LF or CR LF; a Ctrl-Z ends the text, as for any DOS text file. A line
// longer than kMaxLogLine characters is shown cut to that length.
#pragma once

#include <cstdint>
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

  // Opens and scans the file (a DOS or host name). Returns 0 or the DOS code of the failure;
  // after a failure the log is empty. Opening again first closes the previous file.
  uint16_t Open(std::string_view name);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

  // Lines and the length of the longest (after cutting at kMaxLogLine).
  uint32_t LineCount() const { return lines_; }
  uint32_t LongestLine() const { return longest_; }

  // The text of line i (0-based; "" past the end or when the file can no longer be read).
  std::string Line(uint32_t i);

  // Bytes held for the index and the cache (for the benchmark).
  size_t MemoryUse() const;

  static constexpr uint32_t kLinesPerBlock = 64;
  static constexpr size_t kCachedBlocks = 8;

 private:
  struct Block {
    uint32_t number;
    std::vector<std::string> lines;
  };
  const Block& LoadBlock(uint32_t block);
  uint16_t Scan();

  dos::FileHandle file_;
  uint32_t textEnd_ = 0;  // where the text ends (the file's size, or its first Ctrl-Z)
  uint32_t lines_ = 0;
  uint32_t longest_ = 0;
  std::vector<uint32_t> blockStart_;  // file position of line k * kLinesPerBlock
  std::list<Block> cache_;            // most recently used first
};

}  // namespace kade
