// The read-only Hudson message-base reader: opens the five files of a message base, finds
// the messages of one board from the newest to the oldest, reads a message's header and
// text, and splits the text into lines. The layout is written up in docs/formats/hudson.md.
//
// The reader keeps one open message base for the program (like the BBS's own tools). It
// never writes a message; its only writes are the creation of a missing file and the
// first record of an empty MsgInfo.Bbs; a base it may not write is read all the same. File
// operations run with I/O checking on: a read that fails raises a run-time error carrying
// the DOS code (100 for a read past the end).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kade {

// Record sizes of the five files, in the order they are opened.
constexpr uint32_t kMsgInfoRecordSize = 406;
constexpr uint32_t kMsgIdxRecordSize = 3;
constexpr uint32_t kMsgHdrRecordSize = 187;
constexpr uint32_t kMsgToIdxRecordSize = 36;
constexpr uint32_t kMsgTxtRecordSize = 256;

// The five files with their record sizes, in the order they are opened.
struct MessageBaseFile {
  const char* name;
  uint32_t recordSize;
};
inline constexpr std::array<MessageBaseFile, 5> kMessageBaseFiles = {{{"MsgInfo.Bbs", kMsgInfoRecordSize},
                                                                      {"MsgIdx.Bbs", kMsgIdxRecordSize},
                                                                      {"MsgHdr.Bbs", kMsgHdrRecordSize},
                                                                      {"MsgToIdx.Bbs", kMsgToIdxRecordSize},
                                                                      {"MsgTxt.Bbs", kMsgTxtRecordSize}}};

// The 3-byte index record: a message number (0 or less marks a deleted or free slot) and
// the board the message belongs to.
struct MsgIdxRecord {
  int16_t messageNumber = 0;
  uint8_t board = 0;
  bool live() const { return messageNumber > 0; }
};
MsgIdxRecord ParseMsgIdxRecord(const uint8_t* bytes);

// The 187-byte header record, held as its exact bytes. The accessors read the fields this
// reader uses; each text is cut to its field's length when its length byte claims more.
struct MsgHdrRecord {
  std::array<uint8_t, kMsgHdrRecordSize> bytes{};

  int16_t messageNumber() const;  // the index record's number, when the base is sound
  uint16_t firstBlock() const;    // record number of the first block in MsgTxt.Bbs
  uint16_t blockCount() const;    // number of text blocks
  uint8_t board() const;          // the index record's board, when the base is sound
  std::string postTime() const;   // at most 5, "hh:mm"
  std::string postDate() const;   // at most 8, "mm-dd-yy"
  std::string addressee() const;  // at most 35
  std::string sender() const;     // at most 35
  std::string subject() const;    // at most 72
};

// The text of one message: pieces of up to 255 characters, every piece but the last
// holding exactly 255. No pieces stands for a message without text blocks.
struct MessageText {
  std::vector<std::string> pieces;
};

// The normalised directory of a message base as the reader uses it: a separator is
// appended unless the path is empty, already ends in one, or is a bare drive ("c:").
std::string MessageBaseDirectory(std::string_view path);

// Opens MsgInfo.Bbs, MsgIdx.Bbs, MsgHdr.Bbs, MsgToIdx.Bbs and MsgTxt.Bbs in `path` for
// reading and writing with no sharing restrictions, or, where that is refused (files of the
// BBS user, a read-only mount), for reading only. A file that does not exist is created
// empty; an empty MsgInfo.Bbs gets 406 zero bytes as its record. Only these two need write
// access: where it is lacking, JobRefused says which file and why. Does nothing when a base
// is already open. The first call installs an exit step that closes the base.
void OpenMessageBase(std::string_view path);
// Closes the five files when a base is open.
void CloseMessageBase();
bool MessageBaseIsOpen();

// The index of the newest live message of `board` (the highest index in MsgIdx.Bbs), or
// -1. The index is read backwards in chunks of 5,000 records.
int32_t FindLastMessage(uint8_t board);
// The index of the nearest live message below `index` on the board of the message at
// `index`, or -1 (also for a negative index).
int32_t FindPreviousMessage(int32_t index);

// Fills `header` with record `index` of MsgHdr.Bbs; a record that the file does not hold
// whole (index and header files of different lengths) gives 187 zero bytes.
void ReadMessageHeader(int32_t index, MsgHdrRecord& header);
// Reads the blocks the header names. A block beyond the end of MsgTxt.Bbs is a read
// fault (run-time error 100).
MessageText ReadMessageText(const MsgHdrRecord& header);
void FreeMessageText(MessageText& text);

// Splits `text` into lines of at most `width` characters (1 to 254) and hands each to
// `callback` in order until it returns true. A line ends at a carriage return; a longer
// one wraps at its last space within width + 1 characters (the space dropped), or is cut
// after width characters. Line feeds and soft returns (141) vanish. Lines that begin with
// character 1 (kludge lines) are skipped unless `withKludges`. Returns the callback's last
// result, or false when the text ended first.
using TextLineCallback = std::function<bool(const std::string& line)>;
bool ForEachTextLine(const MessageText& text, const TextLineCallback& callback, int width, bool withKludges);

}  // namespace kade
