#include "manager/startup.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batchjob.h"
#include "common/utils.h"
#include "door/config.h"
#include "door/controlfile.h"
#include "manager/resources.h"
#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace kade {

namespace {

StartupMode g_mode = StartupMode::kFullScreen;

constexpr std::string_view kNoResourceFileLines[] = {
    "KADEMGR.TVR not Found !!!",
    "",
    "Please correct !!!",
};

// Start-up messages come before the screen is taken over: plain lines on the terminal for
// the full-screen program, on stderr for a batch command (its stdout carries results).
template <std::size_t N>
void WriteLines(StartupMode mode, const std::string_view (&lines)[N]) {
  std::FILE* out = mode == StartupMode::kBatch ? stderr : stdout;
  for (std::string_view line : lines) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
  }
  std::fflush(out);
}

}  // namespace

StartupMode CurrentStartupMode() { return g_mode; }
void UseStartupMode(StartupMode mode) { g_mode = mode; }

bool ResourceFilePresent() { return FileFound(kResourceFileName); }

std::string ResourceCopyHint(std::string_view programDir) {
  const std::string installed = InstalledResourceFile(programDir);
  if (installed.empty()) return {};
  // Quoted for the shell, so the line can be pasted as it is.
  std::string quoted = "'";
  for (char c : installed) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return "Copy the installed one with: cp " + quoted + "' .";
}

void StopWithoutResourceFile(StartupMode mode) {
  WriteLines(mode, kNoResourceFileLines);
  if (std::string hint = ResourceCopyHint(dos::ProgramDirectory()); !hint.empty()) {
    std::FILE* out = mode == StartupMode::kBatch ? stderr : stdout;
    std::fprintf(out, "%s\n", hint.c_str());
    std::fflush(out);
  }
  Halt(mode == StartupMode::kBatch ? 1 : 0);
}

void StopWithoutStringList(StartupMode mode) {
  WriteLines(mode, kNoStringListLines);
  Halt(kNoStringListExitCode);
}

std::string InstalledResourceFile(std::string_view programDir) {
  const std::string data = dos::DataDirectory(programDir);
  if (data.empty()) return {};
  std::vector<dos::DirEntry> found;
  if (dos::FindFiles(data + std::string(kResourceFileName), 0, found) != 0 || found.empty()) return {};
  return found.front().hostPath;
}

void ManagerStartup(StartupMode mode, StartupWrites writes) {
  g_mode = mode;
  // The full-screen program wants its own copy in the door's folder, as the DOS tool did;
  // a batch command makes do with the installed one.
  std::string resources = kResourceFileName;
  if (!ResourceFilePresent()) {
    if (mode == StartupMode::kBatch) resources = InstalledResourceFile(dos::ProgramDirectory());
    if (mode != StartupMode::kBatch || resources.empty()) StopWithoutResourceFile(mode);
  }
  // A wrong key setting would scramble KADE.CTL's texts so that the door cannot read them:
  // stop before anything is written.
  if (std::string problem = ControlKeySettingProblem(); !problem.empty()) {
    std::FILE* out = mode == StartupMode::kBatch ? stderr : stdout;
    std::fprintf(out, "%s\n", problem.c_str());
    std::fflush(out);
    Halt(1);
  }
  // A batch command run in another folder by mistake (a crontab without its cd) must not
  // leave a new KADE.CFG and the job's files there; one that writes nothing goes on with
  // the defaults and says what it finds itself.
  std::string host;
  if (mode == StartupMode::kBatch && writes == StartupWrites::kAllowed &&
      dos::ResolveExisting(kConfigFileName, host) != 0) {
    std::fputs("kademgr: no KADE.CFG here: run it in the door's folder\n", stderr);
    std::fflush(stderr);
    Halt(1);
  }
  // Each read names its file when it fails (a batch command says which file and why).
  if (writes == StartupWrites::kAllowed || dos::ResolveExisting(kConfigFileName, host) == 0)
    ReadStartupFile(kConfigFileName, [] { ReadConfig(kConfigFileName); });
  ReadStartupFile(
      resources, [&] { OpenResources(resources); }, "it is damaged or not the resource file of this version");
}

}  // namespace kade
