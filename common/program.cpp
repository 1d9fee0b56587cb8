/*
 * Turns a command line into one job and its exit code. Help and version requests are answered
 * first, before the working folder is looked at, so they work in a folder the job itself could not
 * use. Then the folder is tested, unreadable drive mappings are warned about, the signal handlers
 * go in, and the job runs inside RunProgram. The only state kept here is the verbose switch, which
 * has to be set before the job starts.
 */
#include "common/program.h"

#include <cstdio>

#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace kade {

namespace {
bool g_verbose = false;
}  // namespace

bool Verbose() { return g_verbose; }
void SetVerbose(bool on) { g_verbose = on; }

int ProgramMain(int argc, char** argv, const char* name, const char* version, const char* usage,
                const std::function<int()>& noCommand, const std::vector<BatchCommand>& commands) {
  // Skips the program name and, when there is one, the command word: `kademgr list -v` leaves only
  // `-v`.
  std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(usage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("%s %s\n", name, version);
    return 0;
  }
  const BatchCommand* chosen = nullptr;
  // The search runs to the end, so of two commands with the same word the later one is taken.
  for (const BatchCommand& c : commands)
    if (command == c.word) chosen = &c;
  if (chosen) {
    std::vector<std::string> words;
    for (const std::string& arg : args) {
      if (arg == "--help" || arg == "-h") {
        std::fputs(chosen->help, stdout);
        return 0;
      }
      if (arg == "-v" || arg == "--verbose") SetVerbose(true);
      else words.push_back(arg);
    }
    args = std::move(words);
  }
  // A length still 0 after a failed test selects the second message, which gives no count.
  std::size_t length = 0;
  if (!dos::WorkingFolderFits(length)) {
    if (length > 0)
      std::fprintf(stderr,
                   "%s: the path of the working folder is too long for this system (%zu characters; at most %zu "
                   "leave room for the names of the door's files); work in a folder with a shorter path\n",
                   name, length, dos::kLongestWorkingFolder);
    else
      std::fprintf(stderr, "%s: the path of the working folder is too long for this system, or the folder is gone\n",
                   name);
    return 1;
  }
  // A drive mapping the sysop mistyped would only show as a drive that does not exist.
  for (const std::string& entry : dos::UnreadDriveEntries())
    std::fprintf(stderr,
                 "%s: KADE_DRIVES: the entry '%s' maps no drive; write it as LETTER=/folder, for example "
                 "C=/srv/bbs/c\n",
                 name, entry.c_str());
  // An unknown command word is reported only inside the run below, so in a folder that is too long
  // it ends with 1, not 2.
  InstallSignalHandlers();
  return RunProgram([&]() -> int {
    if (command.empty()) return noCommand();
    if (chosen) return chosen->run(args);
    std::fprintf(stderr, "%s: unknown command '%s'\n\n%s", name, command.c_str(), usage);
    return 2;
  });
}

}  // namespace kade
