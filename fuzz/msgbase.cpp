// Fuzzes the Hudson message-base reader and the statistics reading with all five files made
// from one input:
//   byte 0        the board to read
//   bytes 1-8     the lengths of MsgInfo.Bbs, MsgIdx.Bbs, MsgHdr.Bbs and MsgToIdx.Bbs,
//                 16 bits each, little-endian (cut to what the input holds)
//   the rest      those four files in order, then MsgTxt.Bbs
// A damaged base may end in a run-time I/O error; anything else (a crash, a hang, a
// sanitizer report, an exception of another kind) is a finding.
#include "door/msgbase.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/statistics.h"
#include "platform/runtime/runtime.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/kade-fuzz-msgbase-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    return std::string(name);
  }();
  return folder;
}

void Put(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen((Folder() + "/" + name).c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Every line of every message of the board, in the widths the door and the viewer use.
void WalkBoard(uint8_t board) {
  kade::OpenMessageBase(Folder());
  for (int32_t n = kade::FindLastMessage(board); n >= 0; n = kade::FindPreviousMessage(n)) {
    kade::MsgHdrRecord header;
    kade::ReadMessageHeader(n, header);
    kade::MessageText text = kade::ReadMessageText(header);
    for (int width : {1, 79, 254}) {
      kade::ForEachTextLine(
          text,
          [&](const std::string& line) {
            if (line.size() > static_cast<size_t>(width)) std::abort();
            return false;
          },
          width, width != 79);
    }
    kade::FreeMessageText(text);
  }
  kade::CloseMessageBase();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const uint8_t board = data[0];
  size_t lengths[4];
  for (int i = 0; i < 4; ++i) lengths[i] = static_cast<size_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
  const uint8_t* p = data + 9;
  size_t left = size - 9;
  const char* names[5] = {"MSGINFO.BBS", "MSGIDX.BBS", "MSGHDR.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"};
  for (int i = 0; i < 5; ++i) {
    size_t n = i < 4 ? std::min(lengths[i], left) : left;
    Put(names[i], p, n);
    p += n;
    left -= n;
  }
  try {
    WalkBoard(board);
  } catch (const kade::RunError&) {
    kade::IoCheckingOff off;
    kade::CloseMessageBase();
  }
  try {
    static kade::StatisticsBook book;
    kade::ReadStatistics(book, board, Folder());
    if (book.count < 0 || book.count > kade::kStatisticsCapacity) std::abort();
  } catch (const kade::RunError&) {
  }
  return 0;
}
