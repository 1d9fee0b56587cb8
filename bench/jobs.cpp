// The article jobs as a sysop runs them, whole processes (`kademgr list`, `kadeext door`,
// `kadeext xarvo`) on a table of 100,000 records with 5-line memos (and the door extraction
// once more with the records' memos in no order), each measured in the same run beside the
// floor: the least any program can do for the same job, which is to read the table's
// files, write an output file of the same size and flush it to disk.
//
// Runs alternate (ours, floor, ours, ...) and the medians of 7 of each are reported: the
// wall seconds of both, the CPU seconds of ours and their ratio. The files are in the page
// cache when measured (every job reads them once before); the flush goes to the disk of
// TMPDIR (by default /tmp). KADE_BENCH_RECORDS sets another size of table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tools/article_folder.h"

namespace {

namespace fs = std::filesystem;

fs::path BinDir() {
  if (const char* b = std::getenv("KADE_BIN")) return b;
  return fs::read_symlink("/proc/self/exe").parent_path();
}

int Records() {
  const char* r = std::getenv("KADE_BENCH_RECORDS");
  return r != nullptr ? std::max(1, std::atoi(r)) : 100000;
}

// SHUFFLED/DBF001.DBF: the same table with its records' memos in no order, as in a table
// whose memos were written in another order than its records.
void ShuffledMemos(const fs::path& folder) {
  fs::create_directories(folder / "SHUFFLED");
  fs::copy_file(folder / "DBF001.DBT", folder / "SHUFFLED" / "DBF001.DBT");
  std::ifstream in(folder / "DBF001.DBF", std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at) { return size_t(uint8_t(b[at])) | size_t(uint8_t(b[at + 1])) << 8; };
  const size_t records = u16(4) | u16(6) << 16, header = u16(8), length = u16(10);
  size_t memoAt = 1, memoLength = 0;
  for (size_t f = 32; b[f] != '\x0D' && memoLength == 0; f += 32) {
    if (b[f + 11] == 'M') memoLength = uint8_t(b[f + 16]);
    else memoAt += uint8_t(b[f + 16]);
  }
  std::vector<std::string> pointers;
  for (size_t r = 0; r < records; ++r) pointers.push_back(b.substr(header + r * length + memoAt, memoLength));
  std::shuffle(pointers.begin(), pointers.end(), std::mt19937(1));
  for (size_t r = 0; r < records; ++r) b.replace(header + r * length + memoAt, memoLength, pointers[r]);
  std::ofstream(folder / "SHUFFLED" / "DBF001.DBF", std::ios::binary) << b;
}

const fs::path& Folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("kadejobs-" + std::to_string(getpid()));
    fs::create_directories(d);
    fs::copy_file(BinDir() / "KADEMGR.TVR", d / "KADEMGR.TVR");
    // kademgr's commands run only in a door's folder: the demo door's configuration.
    fs::copy_file(fs::path(KADE_SOURCE_DIR) / "demo" / "door" / "KADE.CFG", d / "KADE.CFG");
    fs::path previous = fs::current_path();
    fs::current_path(d);
    kade::MakeArticleTables(Records());
    fs::current_path(previous);
    ShuffledMemos(d);
    return d;
  }();
  return dir;
}

struct Times {
  double wall = 0, cpu = 0;
};

// Runs child() in a child process in the folder; its wall and CPU seconds.
template <typename Child>
Times Timed(Child child) {
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(Folder().c_str()) != 0) _exit(127);
    _exit(child());
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Times t;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  t.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) t.wall = -1;
  return t;
}

// The floor: reads each input file whole, writes `bytes` to a new file, flushes and closes it.
int Floor(const std::vector<std::string>& inputs, uintmax_t bytes) {
  std::vector<char> buffer(1 << 20, 'x');
  for (const std::string& name : inputs) {
    int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0) return 1;
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
  }
  int out = open("FLOOR.OUT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return 1;
  for (uintmax_t left = bytes; left > 0;) {
    ssize_t n = write(out, buffer.data(), std::min<uintmax_t>(left, buffer.size()));
    if (n <= 0) return 1;
    left -= uintmax_t(n);
  }
  int failed = fsync(out) != 0 || close(out) != 0;
  unlink("FLOOR.OUT");
  return failed;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Paired(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& inputs, const std::string& output) {
  Folder();  // built here, before any child needs it
  const fs::path exe = BinDir() / program;
  auto ours = [&] {
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execv(exe.c_str(), argv.data());
    return 127;
  };
  if (Timed(ours).wall < 0) {  // also brings the table into the page cache
    state.SkipWithError((program + " failed").c_str());
    return;
  }
  const uintmax_t bytes = fs::file_size(Folder() / output);
  std::vector<double> wall, cpu, floor;
  for (auto _ : state) {
    for (int i = 0; i < 7; ++i) {
      Times t = Timed(ours);
      wall.push_back(t.wall);
      cpu.push_back(t.cpu);
      floor.push_back(Timed([&] { return Floor(inputs, bytes); }).wall);
    }
  }
  const double w = Median(wall), f = Median(floor);
  state.counters["ours_s"] = w;
  state.counters["ours_cpu_s"] = Median(cpu);
  state.counters["floor_s"] = f;
  state.counters["ratio"] = w / f;
}

void List(benchmark::State& state) { Paired(state, "kademgr", {"list"}, {"DBF001.DBF", "DBF001.DBT"}, "KADELST.TXT"); }
void ExtractDoor(benchmark::State& state) {
  Paired(state, "kadeext", {"door", "DBF001.DBF"}, {"DBF001.DBF", "DBF001.DBT"}, "DBF001.CVT");
}
void ExtractDoorMemosInNoOrder(benchmark::State& state) {
  Paired(state, "kadeext", {"door", "SHUFFLED/DBF001.DBF"}, {"SHUFFLED/DBF001.DBF", "SHUFFLED/DBF001.DBT"},
         "DBF001.CVT");
}
void ExtractXarvo(benchmark::State& state) {
  Paired(state, "kadeext", {"xarvo", "XARVO.DBF"}, {"XARVO.DBF"}, "XARVO.CVT");
}
BENCHMARK(List)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractDoor)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractDoorMemosInNoOrder)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractXarvo)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(fs::temp_directory_path() / ("kadejobs-" + std::to_string(getpid())), ec);
  return 0;
}
