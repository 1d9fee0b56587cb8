// Writes Hudson message bases byte by byte, the way a BBS stores them: the demo generator
// (tools/mkmsgbase.cpp), the benchmark and the tests build their message bases with it.
// It shares nothing with the manager's reader on purpose, so a wrong offset on one side
// shows up in the tests. The layout is written up in docs/formats/hudson.md.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/bytes.h"

namespace kade::hudson {

struct Message {
  uint8_t board = 1;
  int16_t number = 0;  // 0: the next number; a value below 1 marks a deleted slot
  std::string to = "All";
  std::string from = "Sysop";
  std::string subject;
  std::string date = "12-01-26";  // mm-dd-yy
  std::string time = "12:00";     // hh:mm
  std::string text;               // lines ended by carriage returns
  // When not empty, the text blocks as stored (each up to 255 characters), instead of
  // `text` cut into full blocks.
  std::vector<std::string> blocks;
};

class Writer {
 public:
  // Appends a message: one index record, one header, one MsgToIdx record and its text
  // blocks. Returns its index.
  int32_t Add(const Message& m) {
    int16_t number = m.number != 0 ? m.number : ++lastNumber_;
    if (number > lastNumber_) lastNumber_ = number;
    uint16_t firstBlock = static_cast<uint16_t>(txt_.size() / 256);
    std::vector<std::string> parts = m.blocks;
    if (parts.empty())
      for (size_t at = 0; at < m.text.size(); at += 255) parts.push_back(m.text.substr(at, 255));
    uint16_t blocks = 0;
    for (const std::string& part : parts) {
      std::string block(256, '\0');
      PutText(block, 0, 255, part);
      txt_ += block;
      ++blocks;
    }
    std::string header(187, '\0');
    PutU16(header, 0, static_cast<uint16_t>(number));
    PutU16(header, 8, firstBlock);
    PutU16(header, 10, blocks);
    header[24] = number > 0 ? 0 : 1;  // message attribute bit 0: deleted
    header[26] = static_cast<char>(m.board);
    PutText(header, 27, 5, m.time);
    PutText(header, 33, 8, m.date);
    PutText(header, 42, 35, m.to);
    PutText(header, 78, 35, m.from);
    PutText(header, 114, 72, m.subject);
    hdr_ += header;

    std::string index(3, '\0');
    PutU16(index, 0, static_cast<uint16_t>(number));
    index[2] = static_cast<char>(m.board);
    idx_ += index;

    std::string toIndex(36, '\0');
    PutText(toIndex, 0, 35, number > 0 ? m.to : "* deleted *");
    toIdx_ += toIndex;

    if (number > 0) {
      ++total_;
      if (m.board >= 1 && m.board <= 200) ++active_[m.board - 1];
      if (lowNumber_ == 0 || number < lowNumber_) lowNumber_ = number;
    }
    return static_cast<int32_t>(idx_.size() / 3 - 1);
  }

  // The MsgInfo.Bbs record: lowest and highest message number, the number of messages
  // and the active messages per board 1 to 200.
  std::string Info() const {
    std::string info(406, '\0');
    PutU16(info, 0, static_cast<uint16_t>(lowNumber_));
    PutU16(info, 2, static_cast<uint16_t>(lastNumber_));
    PutU16(info, 4, total_);
    for (int b = 0; b < 200; ++b) PutU16(info, 6 + 2 * b, active_[b]);
    return info;
  }
  const std::string& Idx() const { return idx_; }
  const std::string& Hdr() const { return hdr_; }
  const std::string& ToIdx() const { return toIdx_; }
  const std::string& Txt() const { return txt_; }

  // Writes the five files into the host folder `dir` (which must exist).
  void Save(const std::string& dir) const {
    Put(dir + "/MSGINFO.BBS", Info());
    Put(dir + "/MSGIDX.BBS", idx_);
    Put(dir + "/MSGHDR.BBS", hdr_);
    Put(dir + "/MSGTOIDX.BBS", toIdx_);
    Put(dir + "/MSGTXT.BBS", txt_);
  }

  static void PutU16(std::string& record, size_t offset, uint16_t value) {
    bytes::PutU16(reinterpret_cast<uint8_t*>(record.data() + offset), value);
  }
  // A short string of at most `max` characters: a length byte and the characters.
  static void PutText(std::string& record, size_t offset, size_t max, std::string_view text) {
    bytes::PutShortString(reinterpret_cast<uint8_t*>(record.data() + offset), max, text);
  }

 private:
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
  }

  std::string idx_, hdr_, toIdx_, txt_;
  int16_t lastNumber_ = 0, lowNumber_ = 0;
  uint16_t total_ = 0;
  std::array<uint16_t, 200> active_{};
};

}  // namespace kade::hudson
