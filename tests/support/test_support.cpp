/*
 * Gives tests temporary folders, whole-file reads and writes, child processes with captured
 * output, and checks against the source tree. A child's stdout and stderr go to two files in a
 * TempDir owned by its RunningProgram, so a child that writes a lot can't block on a full pipe,
 * and Wait() reads them after the end. Running() and Wait() both record that end through Reaped(),
 * after which the pid is no longer signalled or waited for. The file helpers throw when a file
 * can't be opened, while the checks add gtest failures and let the test go on.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kade::test {

TempDir::TempDir() {
  // mkdtemp() replaces the six X in place, so it needs a writable string, which then holds the
  // real name.
  std::string tmpl = (fs::temp_directory_path() / "kadetest-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Leave the folder before it is removed, or the process would be left in a deleted directory.
  // The error_code overloads keep the destructor from throwing.
  if (!previousCwd_.empty()) fs::current_path(previousCwd_, ec);
  // Give back write permission first, so read-only fixtures go too.
  for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator(); ++it)
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  // The iterator doesn't visit the root itself, and removing its entries needs write permission on
  // it.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::File(std::string_view name) const { return path_ + "/" + std::string(name); }

void TempDir::ChangeInto() {
  // Only the first call records the old directory; a second one would otherwise save the temporary
  // folder as the place to return to.
  if (previousCwd_.empty()) previousCwd_ = fs::current_path().string();
  fs::current_path(path_);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string FolderSnapshot(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) names.push_back(e.path().string());
  // Directory iteration has no fixed order, so without sorting two snapshots of the same folder
  // could differ.
  std::sort(names.begin(), names.end());
  std::ostringstream out;
  for (const std::string& name : names) {
    struct stat st {};
    // lstat() describes a symbolic link itself, so a link is listed but its target's bytes are not
    // read.
    lstat(name.c_str(), &st);
    out << name.substr(dir.size()) << ' ' << st.st_mode << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << '.'
        << st.st_mtim.tv_nsec << '\n';
    if (S_ISREG(st.st_mode)) out << ReadFile(name) << '\n';
  }
  return out.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) { return fs::exists(path); }

std::string BinDir() {
  if (const char* b = std::getenv("KADE_BIN")) return b;
  return std::string(KADE_BINARY_DIR_FALLBACK);
}

std::string SourceDir() { return KADE_SOURCE_DIR_FALLBACK; }

void WriteDoorConfig(const std::string& dir) {
  WriteFile(dir + "/KADE.CFG", ReadFile(SourceDir() + "/demo/door/KADE.CFG"));
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count - 1;  // the iterator's own
}

ProgramRun RunBuiltProgram(const std::string& dir, const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  // The temporary lives until the end of the full expression, so Wait() has finished before its
  // destructor runs and nothing is killed.
  return RunningProgram(dir, program, args, env).Wait();
}

RunningProgram::RunningProgram(const std::string& dir, const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& env)
    : streams_(std::make_unique<TempDir>()) {
  // The child changes to dir before it executes path, so BinDir() has to be absolute.
  const std::string outName = streams_->File("out"), errName = streams_->File("err"), path = BinDir() + "/" + program;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit() skips the exit handlers and stdio buffers copied from the test process. A failed
    // setup or exec shows up as exit code 127.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(dir.c_str()) != 0)
      _exit(127);
    // putenv() keeps the pointer instead of copying; the strings in env stay alive until execv()
    // replaces the process image.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  pid_ = child;
}

RunningProgram::~RunningProgram() {
  if (ended_) return;
  // Kill and then reap, so that no zombie remains and the child is gone before streams_ removes
  // its output folder.
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

void RunningProgram::Reaped(int status) {
  ended_ = true;
  status_ = status;
  endSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

void RunningProgram::Signal(int sig) {
  // Running() reaps a child that has ended; after that the kernel may give its pid to another
  // process, so no signal is sent.
  if (Running()) kill(pid_, sig);
}

bool RunningProgram::Running() {
  if (ended_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) Reaped(status);
  return !ended_;
}

ProgramRun RunningProgram::Wait() {
  // An interrupted wait is repeated. A second Wait() skips the loop and builds its result from the
  // stored status and the files.
  while (!ended_) {
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_) {
      Reaped(status);
    } else if (errno != EINTR) {
      throw std::runtime_error("waitpid failed");
    }
  }
  ProgramRun run;
  // Exit code 3 gives 3; a child ended by SIGKILL gives -1 here and 9 in EndSignal().
  run.code = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  const std::string outName = streams_->File("out"), errName = streams_->File("err");
  run.out = Exists(outName) ? ReadFile(outName) : "";
  run.err = Exists(errName) ? ReadFile(errName) : "";
  return run;
}

void ExpectGoldenScreen(const std::string& shown, const std::string& name) {
  const std::string path = SourceDir() + "/tests/data/" + name;
  // In update mode the file is read back right after it is written, so the comparison below then
  // matches.
  if (std::getenv("KADE_UPDATE_GOLDEN")) WriteFile(path, shown);
  const std::string golden = Exists(path) ? ReadFile(path) : "";
  if (shown == golden) return;
  std::string diff = Exists(path) ? "" : "no golden file " + path + "\n";
  // Start offsets of the current row in each text. Both advance together, and the text that ends
  // first supplies empty rows until the other is used up.
  size_t a = 0, b = 0;
  for (int row = 0; a < shown.size() || b < golden.size(); ++row) {
    const size_t ea = shown.find('\n', a), eb = golden.find('\n', b);
    const std::string ra = a < shown.size() ? shown.substr(a, ea - a) : "";
    const std::string rb = b < golden.size() ? golden.substr(b, eb - b) : "";
    if (ra != rb) diff += "row " + std::to_string(row) + "\n  shown:  " + ra + "\n  golden: " + rb + "\n";
    a = ea == std::string::npos ? shown.size() : ea + 1;
    b = eb == std::string::npos ? golden.size() : eb + 1;
  }
  ADD_FAILURE() << name << " differs from what was shown:\n" << diff;
}

void ExpectNoIncludes(const std::string& folder, const std::vector<std::string>& forbidden) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceDir() + "/" + folder)) {
    if (entry.path().extension() != ".h" && entry.path().extension() != ".cpp") continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      // rfind() with position 0 is a prefix test: only lines that start with #include in the first
      // column are looked at.
      if (line.rfind("#include", 0) != 0) continue;
      for (const std::string& f : forbidden) EXPECT_EQ(line.find(f), std::string::npos) << entry.path() << ": " << line;
    }
  }
  // Without this, a folder that holds no sources would pass with nothing checked.
  EXPECT_GT(files, 0) << "no sources below " << folder;
}

}  // namespace kade::test
