// The running manager at rest and in a menu: the real kademgr on a pseudo terminal of
// 80 x 24 (TERM=xterm-256color, or KADE_BENCH_TERM). IdleCpu reports the CPU the process
// uses over 10 seconds while nobody types (target: under 1 %); MenuKeystrokeBytes the bytes
// sent to the terminal for 20 Down keys in an open menu and per key (target: 80 a key).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path BinDir() {
  if (const char* b = std::getenv("KADE_BIN")) return b;
  return fs::read_symlink("/proc/self/exe").parent_path();
}

class RunningManager {
 public:
  RunningManager() {
    dir_ = fs::temp_directory_path() / ("kade-bench-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    fs::copy_file(BinDir() / "KADEMGR.TVR", dir_ / "KADEMGR.TVR", fs::copy_options::overwrite_existing);
    struct winsize ws {};
    ws.ws_col = 80;
    ws.ws_row = 24;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      const char* term = std::getenv("KADE_BENCH_TERM");
      setenv("TERM", term != nullptr ? term : "xterm-256color", 1);
      std::string exe = (BinDir() / "kademgr").string();
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~RunningManager() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Drain(300);
      int status;
      waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return pid_ > 0; }

  // Reads what the program writes for ms milliseconds; returns the bytes.
  std::string Drain(int ms) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0) break;
      struct pollfd p {
        master_, POLLIN, 0
      };
      if (poll(&p, 1, left) <= 0) continue;
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
      else if (n == 0 || errno != EAGAIN) break;
    }
    return got;
  }
  // Reads until text appears or ms pass.
  bool WaitFor(const std::string& text, int ms) {
    std::string all;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      all += Drain(50);
      if (all.find(text) != std::string::npos) return true;
    }
    return false;
  }
  void Send(const std::string& bytes) { [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size()); }
  // User and system CPU time of the program, in seconds.
  double CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stoull(field);
      if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  fs::path dir_;
  int master_ = -1;
  pid_t pid_ = -1;
};

void IdleCpu(benchmark::State& state) {
  RunningManager m;
  if (!m.ok() || !m.WaitFor("ZuveRidozod", 5000)) {
    state.SkipWithError("the manager did not start");
    return;
  }
  m.Send("\r");
  m.Drain(500);
  double percent = 0;
  for (auto _ : state) {
    double before = m.CpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    m.Drain(10000);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    percent = 100.0 * (m.CpuSeconds() - before) / wall;
  }
  state.counters["cpu_percent"] = percent;
}
BENCHMARK(IdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

void MenuKeystrokeBytes(benchmark::State& state) {
  RunningManager m;
  if (!m.ok() || !m.WaitFor("ZuveRidozod", 5000)) {
    state.SkipWithError("the manager did not start");
    return;
  }
  m.Send("\r");
  m.Drain(300);
  m.Send("\x1b[21~");  // F10
  m.Drain(200);
  m.Send("\x1b[B");  // Down: the first menu drops
  m.Drain(300);
  m.Send("\x1b[C");  // Right: the next menu
  m.Drain(300);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (int i = 0; i < 20; ++i) {
      m.Send("\x1b[B");  // Down: the highlight moves one row (round and round)
      bytes += m.Drain(100).size();
    }
  }
  state.counters["bytes_20_keys"] = static_cast<double>(bytes);
  state.counters["bytes_per_key"] = static_cast<double>(bytes) / 20;
}
BENCHMARK(MenuKeystrokeBytes)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
