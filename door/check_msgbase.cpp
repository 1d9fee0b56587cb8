// The check of the Hudson message base named by KADE.CFG (door/check.h).
#include <string>

#include "door/check_parts.h"
#include "door/msgbase.h"
#include "platform/dos/bytes.h"
#include "platform/dos/dos.h"

namespace kade::check {

namespace {

struct BaseFile {
  const char* name;
  uint32_t recordSize;
};
constexpr BaseFile kFiles[] = {{"MsgInfo.Bbs", kMsgInfoRecordSize},
                               {"MsgIdx.Bbs", kMsgIdxRecordSize},
                               {"MsgHdr.Bbs", kMsgHdrRecordSize},
                               {"MsgToIdx.Bbs", kMsgToIdxRecordSize},
                               {"MsgTxt.Bbs", kMsgTxtRecordSize}};

}  // namespace

void CheckMessageBase(const ConfigRecord& config, CheckFindings& out) {
  const std::string dir = MessageBaseDirectory(config.messageBasePath);
  std::string bytes[5];
  bool whole = true;
  for (int i = 0; i < 5; ++i) {
    const std::string name = dir + kFiles[i].name;
    std::string host;
    if (dos::ResolveExisting(name, host) != 0) {
      Problem(out, name,
              "missing: the statistics read the door's reports from the message base's five files; "
              "check the message-base path of KADE.CFG (line 5)");
      whole = false;
      continue;
    }
    if (std::string why = ReadForCheck(name, bytes[i]); !why.empty()) {
      Problem(out, name, why);
      whole = false;
      continue;
    }
    const std::size_t size = bytes[i].size();
    if (i == 0 ? size != kMsgInfoRecordSize : size % kFiles[i].recordSize != 0) {
      Problem(out, name,
              "it holds " + std::to_string(size) + " bytes, which is no whole number of its " +
                  std::to_string(kFiles[i].recordSize) + "-byte records: it is damaged; let the BBS's " +
                  "message-base tools mend it");
      whole = false;
    }
  }
  if (!whole) return;
  const std::string idxName = dir + kFiles[1].name, hdrName = dir + kFiles[2].name;
  const std::size_t messages = bytes[1].size() / kMsgIdxRecordSize;
  if (bytes[2].size() / kMsgHdrRecordSize != messages)
    Problem(out, hdrName,
            "it holds " + std::to_string(bytes[2].size() / kMsgHdrRecordSize) + " headers, but " + kFiles[1].name +
                " indexes " + std::to_string(messages) + " messages: the index does " +
                "not match the headers; let the BBS's message-base tools mend it");
  const uint32_t textBlocks = static_cast<uint32_t>(bytes[4].size() / kMsgTxtRecordSize);
  std::size_t wrong = 0, first = 0, onBoard = 0;
  for (std::size_t k = 0; k < messages && (k + 1) * kMsgHdrRecordSize <= bytes[2].size(); ++k) {
    const MsgIdxRecord idx =
        ParseMsgIdxRecord(reinterpret_cast<const uint8_t*>(bytes[1].data()) + k * kMsgIdxRecordSize);
    if (!idx.live()) continue;
    if (idx.board == config.firmAreaBoard) ++onBoard;
    const auto* hdr = reinterpret_cast<const uint8_t*>(bytes[2].data()) + k * kMsgHdrRecordSize;
    const int16_t number = bytes::GetI16(hdr);
    const uint32_t end = uint32_t{bytes::GetU16(hdr + 8)} + bytes::GetU16(hdr + 10);
    if (number != idx.messageNumber || hdr[26] != idx.board || end > textBlocks)
      if (wrong++ == 0) first = k;
  }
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
