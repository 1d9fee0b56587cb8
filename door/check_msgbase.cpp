// The check of the Hudson message base named by KADE.CFG (door/check.h).
#include <cstring>
#include <string>

#include "door/check_parts.h"
#include "door/msgbase.h"
#include "platform/dos/dos.h"

namespace kade::check {

// Works in two stages: each file is tested alone for presence, readability and size, then the
// index is compared with the headers and the text blocks.
void CheckMessageBase(const ConfigRecord& config, CheckFindings& out) {
  const std::string dir = MessageBaseDirectory(config.messageBasePath);
  std::string bytes[kMessageBaseFiles.size()];
  bool whole = true;
  for (std::size_t i = 0; i < kMessageBaseFiles.size(); ++i) {
    const std::string name = dir + kMessageBaseFiles[i].name;
    std::string host;
    if (dos::ResolveExisting(name, host) != 0) {
      Problem(out, name,
              "missing: the statistics read the door's reports from the message base's five files; "
              "check the message-base path of KADE.CFG (line 5)");
      // The loop goes on after a bad file, so one run tells about all five; the flag only holds
      // back the comparisons further down.
      whole = false;
      continue;
    }
    if (std::string why = ReadForCheck(name, bytes[i]); !why.empty()) {
      Problem(out, name, why);
      whole = false;
      continue;
    }
    const std::size_t size = bytes[i].size();
    // The first file must be exactly one record long. The others may hold any whole number of
    // records, and an empty one passes as zero records.
    if (i == 0 ? size != kMsgInfoRecordSize : size % kMessageBaseFiles[i].recordSize != 0) {
      Problem(out, name,
              "it holds " + std::to_string(size) + " bytes, which is no whole number of its " +
                  std::to_string(kMessageBaseFiles[i].recordSize) + "-byte records: it is damaged; let the BBS's " +
                  "message-base tools mend it");
      whole = false;
    }
  }
  // The comparisons below index into several files at once. With one missing or cut short they
  // would report mismatches that merely follow from the finding already made.
  if (!whole) return;
  const std::string idxName = dir + kMessageBaseFiles[1].name, hdrName = dir + kMessageBaseFiles[2].name;
  const std::size_t messages = bytes[1].size() / kMsgIdxRecordSize;
  if (bytes[2].size() / kMsgHdrRecordSize != messages)
    Problem(out, hdrName,
            "it holds " + std::to_string(bytes[2].size() / kMsgHdrRecordSize) + " headers, but " +
                kMessageBaseFiles[1].name + " indexes " + std::to_string(messages) + " messages: the index does " +
                "not match the headers; let the BBS's message-base tools mend it");
  const uint32_t textBlocks = static_cast<uint32_t>(bytes[4].size() / kMsgTxtRecordSize);
  std::size_t wrong = 0, first = 0, onBoard = 0;
  // The loop stops at the shorter of the two files: with 10 index records and 8 headers it
  // compares records 0 to 7. The count finding above covers the rest.
  for (std::size_t k = 0; k < messages && (k + 1) * kMsgHdrRecordSize <= bytes[2].size(); ++k) {
    const MsgIdxRecord idx =
        ParseMsgIdxRecord(reinterpret_cast<const uint8_t*>(bytes[1].data()) + k * kMsgIdxRecordSize);
    // Records that are not live are neither compared nor counted for the firm's board.
    if (!idx.live()) continue;
    if (idx.board == config.firmAreaBoard) ++onBoard;
    MsgHdrRecord hdr;
    std::memcpy(hdr.bytes.data(), bytes[2].data() + k * kMsgHdrRecordSize, kMsgHdrRecordSize);
    // `end` is one past the last text block: first block 10 with 3 blocks uses 10 to 12 and gives
    // 13, so MsgTxt.Bbs must hold at least 13. The sum is made in 32 bits so that it cannot wrap
    // at 65536.
    const uint32_t end = uint32_t{hdr.firstBlock()} + hdr.blockCount();
    if (hdr.messageNumber() != idx.messageNumber || hdr.board() != idx.board || end > textBlocks)
      if (wrong++ == 0) first = k;
  }
  // All mismatches go into one finding with their count and the first record's number, counted
  // from 0, so a badly damaged base does not flood the list.
  if (wrong > 0)
    Problem(out, idxName,
            std::to_string(wrong) + (wrong == 1 ? " index record does" : " index records do") + " not match " +
                (wrong == 1 ? "its header" : "their headers") + " (the first is record " + std::to_string(first) +
                "): another message number or board, or text blocks beyond " +
                "MsgTxt.Bbs; let the BBS's message-base tools mend it");
  if (onBoard == 0)
    Note(out, idxName,
         "the firm area's board " + std::to_string(config.firmAreaBoard) + " of KADE.CFG holds no " +
             "messages: the door has posted no reports there yet, or KADE.CFG names another board; the " +
             "statistics show none");
}

}  // namespace kade::check
