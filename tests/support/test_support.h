// Helpers for tests: a temporary folder that is removed afterwards, file fixtures as bytes.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kade::test {

// A fresh folder under the system's temporary folder; the destructor removes it with its
// contents. ChangeInto() makes it the current directory until the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(std::string_view name) const;
  void ChangeInto();

 private:
  std::string path_;
  std::string previousCwd_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);
bool Exists(const std::string& path);

// Every entry under `dir` (recursively, in name order) with its kind, size, modification
// time to the nanosecond, mode and, for files, its bytes: equal snapshots taken before and
// after a run mean the run wrote, created and removed nothing there.
std::string FolderSnapshot(const std::string& dir);

// Makes `dir` a door's folder for kademgr's batch commands, which refuse a folder without
// KADE.CFG: writes the demo door's KADE.CFG there.
void WriteDoorConfig(const std::string& dir);

// The folder of the built binaries and resource files (build/bin).
std::string BinDir();
// The source tree's root.
std::string SourceDir();

// What a run of a built program gave: its exit code (-1 when a signal ended it) and what
// it wrote on stdout and stderr.
struct ProgramRun {
  int code = -1;
  std::string out, err;
};
// Runs BinDir()/PROGRAM with `args` in the folder `dir`, stdin from /dev/null, the
// settings `env` ("NAME=value") added to the environment, and waits for its end.
ProgramRun RunBuiltProgram(const std::string& dir, const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {});

// A built program started as RunBuiltProgram starts it, left running: for signals and for
// runs side by side. A program still running when the object dies is killed.
class RunningProgram {
 public:
  RunningProgram(const std::string& dir, const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  // Sends the signal (nothing once it has ended).
  void Signal(int sig);
  // True until the program has ended.
  bool Running();
  // Waits for the end; the signal that ended it, if any, is in EndSignal().
  ProgramRun Wait();
  int EndSignal() const { return endSignal_; }

 private:
  void Reaped(int status);
  std::unique_ptr<TempDir> streams_;
  int pid_ = -1;
  bool ended_ = false;
  int status_ = 0, endSignal_ = 0;
};

// While alive, no file of this process may grow beyond `bytes`: a write past it fails as a
// full disk does (EFBIG), even for root, whom permissions do not stop.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

// The file descriptors this process holds open (to see that none was left behind).
int OpenDescriptors();

// Compares a screen's text (rows joined by '\n') with the golden file tests/data/NAME and
// adds a failure that lists the differing rows. With KADE_UPDATE_GOLDEN=1 in the
// environment the file is written anew from what was shown.
void ExpectGoldenScreen(const std::string& shown, const std::string& name);

// Adds a failure for every #include line of a .h or .cpp file below the source tree's
// `folder` that holds one of the forbidden texts (a layer that must not reach up).
void ExpectNoIncludes(const std::string& folder, const std::vector<std::string>& forbidden);

}  // namespace kade::test
