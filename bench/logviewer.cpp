// The log viewer on a 200 MB BBS log: the time from opening the file to the first screen
// of lines, and what the viewer keeps in memory. The log is generated once into the
// temporary folder (KADE_BENCH_LOG names another file to use).
//
// Counters: "index_kb", the bytes the line index and the block cache hold; "rss_growth_kb",
// how much the peak resident size of the process grew while opening (the file is never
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
    if (fs::exists(p, ec) && fs::file_size(p, ec) >= kLogBytes) return p;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    std::mt19937 rnd(7);
    static const char* const kWhat[] = {"Connect 28800/ARQ/V34/LAPM/V42BIS", "User logged in: ",
                                        "Entered door KADEDOOR", "Sent order to firm board",
                                        "Downloaded DBF001.ZIP", "Logged off, time used: 12 min"};
    static const char* const kWho[] = {"Jan Peters", "Willy Smit", "Anna de Vries", "Karel Bos"};
    std::string buf;
    uint64_t written = 0;
    for (uint64_t n = 0; written < kLogBytes; ++n) {
      char stamp[48];
      std::snprintf(stamp, sizeof stamp, "> %02u %s %02u:%02u:%02u  NODE %u  ", unsigned(n % 28 + 1), "Dec",
                    unsigned(n / 3600 % 24), unsigned(n / 60 % 60), unsigned(n % 60), unsigned(rnd() % 8 + 1));
      buf += stamp;
      buf += kWhat[rnd() % 6];
      if (rnd() % 3 == 0) buf += kWho[rnd() % 4];
      if (n % 997 == 0) buf += std::string(180, '-');
      if (n % 4001 == 0) buf += "\x1B[0m";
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

// Opening: the scan that counts the lines, then the first screen of lines.
void BM_OpenLogFirstScreen(benchmark::State& state) {
  const std::string& path = LogPath();
  const long rssBefore = PeakRssKb();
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
  state.counters["lines"] = log.LineCount();
  state.counters["file_mb"] = double(fs::file_size(path)) / (1 << 20);
  state.counters["index_kb"] = double(log.MemoryUse()) / 1024;
  state.counters["rss_growth_kb"] = double(PeakRssKb() - rssBefore);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(path)));
}
BENCHMARK(BM_OpenLogFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

// Paging about an open log: a screen of lines at random places (Ctrl-PgDn, dragging the
// indicator), each read from the file.
void BM_ScreenAtRandomPlace(benchmark::State& state) {
  kade::LogFile log;
  if (log.Open(LogPath()) != 0) {
    state.SkipWithError("the log does not open");
    return;
  }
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
