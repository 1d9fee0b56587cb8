// Reading the statistics from a busy message base: 30,000 messages on 50 boards, 100
// reports of different sysops spread over the firm-area board among its other messages.
// The whole reading should take well under 0.1 s.
#include "door/msgbase.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "door/statistics.h"
#include "tools/hudson_writer.h"

namespace {

constexpr uint8_t kFirmBoard = 25;
constexpr int kMessages = 30000;
constexpr int kBoards = 50;
constexpr int kReports = 100;

// A "Kade.cfg" report has a control line and four more lines before its data; a
// "Statistics Total" report is its data alone.
std::string ReportText(int i, bool kadeCfg) {
  std::string text;
  if (kadeCfg) {
    text = "\x01MSGID: 2:280/" + std::to_string(i) + " 0badcafe\r";
    for (int line = 2; line <= 5; ++line) text += "KadeDoor report line " + std::to_string(line) + "\r";
  }
  text += "BBS number " + std::to_string(i) + "\rSysop " + std::to_string(i) + "\r100*\r";
  for (int row = 0; row < 6; ++row) {
    for (int k = 0; k < 10; ++k) text += std::to_string((i + row * 10 + k) % 97) + "*";
    text += "\r";
  }
  return kadeCfg ? text + "--- KadeDoor v2.0\r * Origin: somewhere\r" : text;
}

// The message base lives in a temporary folder for the run.
struct Folder {
  std::string path;
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::string& Base() {
  static const Folder folder{[] {
    char name[] = "/tmp/kade-bench-msgbase-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    kade::hudson::Writer base;
    const std::string chatter =
        "A message of the kind every board is full of, long enough to take a few blocks of the text file. "
        "It says little, and it says it at length, line after line after line.\r";
    int reports = 0;
    for (int i = 0; i < kMessages; ++i) {
      kade::hudson::Message m;
      m.board = static_cast<uint8_t>(1 + i % kBoards);
      // Every 300th message, from the newest back, is a report on the firm-area board.
      if ((kMessages - 1 - i) % (kMessages / kReports) == 0 && reports < kReports) {
        m.board = kFirmBoard;
        bool kadeCfg = reports % 2 == 1;
        m.subject = kadeCfg ? "Kade.cfg" : "Statistics Total";
        m.text = ReportText(reports++, kadeCfg);
      } else {
        m.subject = "Chatter " + std::to_string(i);
        m.text = chatter + chatter;
      }
      base.Add(m);
    }
    base.Save(name);
    return std::string(name);
  }()};
  return folder.path;
}

void BM_ReadStatistics(benchmark::State& state) {
  const std::string& folder = Base();
  kade::StatisticsBook book;
  for (auto _ : state) {
    bool found = kade::ReadStatistics(book, kFirmBoard, folder);
    benchmark::DoNotOptimize(found);
  }
  if (book.count != kReports) state.SkipWithError("not all reports were taken");
}
BENCHMARK(BM_ReadStatistics)->Unit(benchmark::kMillisecond);

// Walking one board from the newest message to the oldest, headers only.
void BM_WalkBoard(benchmark::State& state) {
  const std::string& folder = Base();
  for (auto _ : state) {
    kade::OpenMessageBase(folder);
    int messages = 0;
    kade::MsgHdrRecord header;
    for (int32_t n = kade::FindLastMessage(kFirmBoard); n >= 0; n = kade::FindPreviousMessage(n)) {
      kade::ReadMessageHeader(n, header);
      ++messages;
    }
    kade::CloseMessageBase();
    benchmark::DoNotOptimize(messages);
  }
}
BENCHMARK(BM_WalkBoard)->Unit(benchmark::kMillisecond);

// Splitting a long text into lines.
void BM_ForEachTextLine(benchmark::State& state) {
  kade::MessageText text;
  std::string all;
  for (int i = 0; i < 2000; ++i) all += "Word after word, line " + std::to_string(i) + " of a long message\r\n";
  for (size_t at = 0; at < all.size(); at += 255) text.pieces.push_back(all.substr(at, 255));
  for (auto _ : state) {
    size_t lines = 0;
    kade::ForEachTextLine(
        text,
        [&](const std::string&) {
          ++lines;
          return false;
        },
        79, false);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(all.size()));
}
BENCHMARK(BM_ForEachTextLine);

}  // namespace

BENCHMARK_MAIN();
