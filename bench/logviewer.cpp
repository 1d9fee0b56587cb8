// The log viewer on a 200 MB BBS log: the first screen after opening (only the first
// stretch is counted then), the last screen before the count is done (walked back from the
// end), the whole count the viewer does in the background, a search for a text in the
// middle, and what the viewer keeps in memory. The log is generated once into the
// temporary folder (KADE_BENCH_LOG names another file to use). The same log beside less
// in tmux, as a sysop sees it: bench/logviewer_vs_less.py.
//
// Counters: "index_kb", the bytes the line index and the block cache hold; "rss_growth_kb",
// how much the peak resident size of the process grew while counting (the file is never
// read into memory as a whole); "lines" and "file_mb" of the log.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "door/logfile.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLogBytes = 200ull << 20;
constexpr int kScreenRows = 13;  // the viewer's rows in its 72 x 15 window
// Written once, half-way through the generated log (a search has to go that far).
constexpr const char* kMiddleText = "Sysop paged by Marjolein Kuipers";

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A log in the style of a BBS: time stamps, node numbers, callers, and now and then an
// empty line, a wide line and a control byte.
const std::string& LogPath() {
  static const std::string path = [] {
    if (const char* own = std::getenv("KADE_BENCH_LOG")) return std::string(own);
    std::string p = (fs::temp_directory_path() / "kade_bench_bbs.log").string();
    std::error_code ec;
    if (fs::exists(p, ec) && fs::file_size(p, ec) >= kLogBytes && [&] {
          // A log of an earlier version of this benchmark lacks the text in the middle.
          kade::LogFile probe;
          uint32_t s = 0, c = 0;
          return probe.Open(p) == 0 && probe.Find(kMiddleText, 0, true, nullptr, s, c) == kade::LogFile::Found::kYes;
        }())
      return p;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    std::mt19937 rnd(7);
    static const char* const kWhat[] = {
        "Connect 28800/ARQ/V34/LAPM/V42BIS", "User logged in: ",      "Entered door KADEDOOR",
        "Sent order to firm board",          "Downloaded DBF001.ZIP", "Logged off, time used: 12 min"};
    static const char* const kWho[] = {"Jan Peters", "Willy Smit", "Anna de Vries", "Karel Bos"};
    std::string buf;
    uint64_t written = 0;
    bool middle = false;
    for (uint64_t n = 0; written < kLogBytes; ++n) {
      char stamp[48];
      std::snprintf(stamp, sizeof stamp, "> %02u %s %02u:%02u:%02u  NODE %u  ", unsigned(n % 28 + 1), "Dec",
                    unsigned(n / 3600 % 24), unsigned(n / 60 % 60), unsigned(n % 60), unsigned(rnd() % 8 + 1));
      buf += stamp;
      buf += kWhat[rnd() % 6];
      if (rnd() % 3 == 0) buf += kWho[rnd() % 4];
      if (n % 997 == 0) buf += std::string(180, '-');
      if (n % 4001 == 0) buf += "\x1B[0m";
      if (written < kLogBytes / 2 && written + buf.size() >= kLogBytes / 2 && !middle) {
        buf += kMiddleText;
        middle = true;
      }
      buf += "\r\n";
      if (n % 50 == 0) buf += "\r\n";
      if (buf.size() > (1 << 20)) {
        out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
        written += buf.size();
        buf.clear();
      }
    }
    return p;
  }();
  return path;
}

// Opening, then the first screen of lines.
void BM_OpenLogFirstScreen(benchmark::State& state) {
  const std::string& path = LogPath();
  kade::LogFile log;
  size_t shown = 0;
  for (auto _ : state) {
    if (log.Open(path) != 0) {
      state.SkipWithError("the log does not open");
      return;
    }
    for (uint32_t i = 0; i < kScreenRows; ++i) shown += log.Line(i).size();
  }
  benchmark::DoNotOptimize(shown);
  state.counters["file_mb"] = double(fs::file_size(path)) / (1 << 20);
}
BENCHMARK(BM_OpenLogFirstScreen)->Unit(benchmark::kMillisecond);

// Opening, then Ctrl-PgDn at once: the last screen walked back from the end of the file.
void BM_OpenLogLastScreen(benchmark::State& state) {
  kade::LogFile log;
  size_t shown = 0;
  for (auto _ : state) {
    if (log.Open(LogPath()) != 0) {
      state.SkipWithError("the log does not open");
      return;
    }
    uint32_t p = log.TextEnd();
    for (uint32_t i = 0; i < kScreenRows && log.LineBefore(p, p); ++i) shown += log.LineAt(p).size();
  }
  benchmark::DoNotOptimize(shown);
}
BENCHMARK(BM_OpenLogLastScreen)->Unit(benchmark::kMillisecond);

// The whole count, which the viewer does in slices while the sysop reads.
void BM_CountWholeLog(benchmark::State& state) {
  const std::string& path = LogPath();
  const long rssBefore = PeakRssKb();
  kade::LogFile log;
  for (auto _ : state) {
    if (log.Open(path) != 0) {
      state.SkipWithError("the log does not open");
      return;
    }
    log.CountAll();
  }
  state.counters["lines"] = log.LineCount();
  state.counters["index_kb"] = double(log.MemoryUse()) / 1024;
  state.counters["rss_growth_kb"] = double(PeakRssKb() - rssBefore);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(path)));
}
BENCHMARK(BM_CountWholeLog)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ctrl-F from the top for a text that is only in the middle of the log.
void BM_FindInTheMiddle(benchmark::State& state) {
  kade::LogFile log;
  if (log.Open(LogPath()) != 0) {
    state.SkipWithError("the log does not open");
    return;
  }
  uint32_t start = 0, column = 0;
  for (auto _ : state) {
    if (log.Find(kMiddleText, 0, true, nullptr, start, column) != kade::LogFile::Found::kYes) {
      state.SkipWithError("the text in the middle is not found");
      return;
    }
  }
  benchmark::DoNotOptimize(start);
}
BENCHMARK(BM_FindInTheMiddle)->Unit(benchmark::kMillisecond);

// Paging about an open log: a screen of lines at random places (Ctrl-PgDn, dragging the
// indicator), each read from the file.
void BM_ScreenAtRandomPlace(benchmark::State& state) {
  kade::LogFile log;
  if (log.Open(LogPath()) != 0) {
    state.SkipWithError("the log does not open");
    return;
  }
  log.CountAll();
  std::mt19937 rnd(3);
  size_t shown = 0;
  for (auto _ : state) {
    uint32_t top = rnd() % (log.LineCount() - kScreenRows);
    for (uint32_t i = 0; i < kScreenRows; ++i) shown += log.Line(top + i).size();
  }
  benchmark::DoNotOptimize(shown);
  state.counters["index_kb"] = double(log.MemoryUse()) / 1024;
}
BENCHMARK(BM_ScreenAtRandomPlace)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
