// Import, listing and extraction of an article table of 100,000 records with 5-line
// memos (and a 10,000-record table beside it, to show that memory does not grow with the
// table). The identifier clock moves on by itself, as it would on a slow enough machine.
//
// Counters: records per second, and "rss_growth_kb", how much the peak resident size of
// the process grew from before the table was built to the end of the benchmark (0 when
// building and the job stay within what an earlier, smaller run needed already).
//
// Run it with TMPDIR=/dev/shm to time the jobs without the disk: the list and .CVT files
// are flushed to disk when written, which takes about 0.1 s more on a virtual disk.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "articles/extract.h"
#include "articles/import.h"
#include "articles/listing.h"
#include "articles/xarvo_table.h"
#include "engine/uniquename.h"
#include "tools/article_folder.h"

namespace {

namespace fs = std::filesystem;

kade::AdvancingClock clockAhead({1996, 5, 1});

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string Texts(uint16_t key) { return "text " + std::to_string(key); }

// A folder with the article tables of `records` records, built once for the list and
// extraction benchmarks.
const fs::path& Folder(int records) {
  static std::map<int, fs::path> folders;
  auto it = folders.find(records);
  if (it != folders.end()) return it->second;
  fs::path dir = fs::temp_directory_path() / ("kadebench-" + std::to_string(getpid()) + "-" + std::to_string(records));
  fs::create_directories(dir);
  fs::path previous = fs::current_path();
  fs::current_path(dir);
  kade::MakeArticleTables(records);
  fs::current_path(previous);
  return folders.emplace(records, dir).first->second;
}

struct InFolder {
  explicit InFolder(const fs::path& dir) : previous(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(previous); }
  fs::path previous;
};

template <typename Job>
void Run(benchmark::State& state, Job job) {
  int records = static_cast<int>(state.range(0));
  // Before the table is built: building it is part of what must not grow with the table.
  long before = PeakRssKb();
  InFolder in(Folder(records));
  kade::SetUniqueClock(&clockAhead);
  for (auto _ : state) job();
  state.counters["records_per_s"] =
      benchmark::Counter(double(records) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["rss_growth_kb"] = double(PeakRssKb() - before);
}

void BM_Import(benchmark::State& state) {
  Run(state, [] {
    kade::JobProgress quiet;
    benchmark::DoNotOptimize(kade::ImportTextFile("DBF001", quiet));
  });
}

void BM_List(benchmark::State& state) {
  Run(state, [] {
    kade::JobProgress quiet;
    benchmark::DoNotOptimize(kade::ListAllDatabases(Texts, quiet, kade::dos::Now()));
  });
}

void BM_ExtractDoor(benchmark::State& state) {
  Run(state, [] {
    kade::JobProgress quiet;
    benchmark::DoNotOptimize(kade::ExtractDoorDatabase("DBF001.DBF", quiet));
  });
}

void BM_ExtractXarvo(benchmark::State& state) {
  Run(state, [] {
    kade::JobProgress quiet;
    benchmark::DoNotOptimize(kade::ExtractXarvoDatabase("XARVO.DBF", quiet));
  });
}

// The small table first, so the large one shows any growth.
BENCHMARK(BM_Import)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_List)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractDoor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractXarvo)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  for (int n : {10000, 100000})
    fs::remove_all(fs::temp_directory_path() / ("kadebench-" + std::to_string(getpid()) + "-" + std::to_string(n)), ec);
  return 0;
}
