// The manager's start-up rules, shared by the full-screen program and the batch commands.
//
// In this order:
//  1. KADEMGR.TVR must be in the current directory (a directory search of the current
//     directory only, FileFound; the search path does not count). When it is missing the
//     program writes "KADEMGR.TVR not Found !!!", an empty line and "Please correct !!!"
//     and ends, without touching any other file. When an installed copy exists
//     (dos::DataDirectory), one more line gives the command that copies it there; a batch
//     command uses that copy instead and goes on.
//     A KADE_CTL_KEY setting that is not 7 characters long stops the program with a message
//     and exit code 1.
//  2. ReadConfig("KADE.CFG") loads the door configuration into ConfigRecord, creating the
//     file with the defaults when it is missing. A batch command refuses a folder without
//     KADE.CFG ("no KADE.CFG here: run it in the door's folder", exit code 1) and creates
//     nothing there. I/O errors here end the program with the
//     run time's ordinary run-time error, as a StartupFileError naming KADE.CFG (so that a
//     batch command says which file failed, see batch/batchjob.h).
//  3. The resource file is opened and its string list loaded (manager/resources.h). A
//     damaged file stops with the stream error line and exit code 1; a file without the
//     "Strings" list stops with the lines of kNoStringListLines and exit code 1; both stops
//     leave as a StartupFileError naming KADEMGR.TVR.
// Every stop is a kade::Halt, so the exit steps run on the way out.
#pragma once

#include <string>
#include <string_view>

namespace kade {

enum class StartupMode {
  // The full-screen program: messages go to the terminal (stdout); a missing resource
  // file ends with exit code 0.
  kFullScreen,
  // A batch command: messages go to stderr; a missing resource file is a failure and ends
  // with exit code 1, so scripts see that nothing was done.
  kBatch,
};

// Whether the start-up may create a missing KADE.CFG. A command that must change nothing
// (a dry run, the folder check) goes on with the defaults instead.
enum class StartupWrites { kAllowed, kNone };

// Runs the three steps above. Returns when the program may go on with the configuration
// read and the resource strings available; otherwise halts (does not return).
void ManagerStartup(StartupMode mode, StartupWrites writes = StartupWrites::kAllowed);

// Step 1 alone: true when KADEMGR.TVR is in the current directory.
bool ResourceFilePresent();

// Writes the three lines of the missing resource file and halts with the mode's exit code
// (0 full-screen, 1 batch).
[[noreturn]] void StopWithoutResourceFile(StartupMode mode);
// The installed KADEMGR.TVR of a program in programDir as a host path, or "" when there is
// none.
std::string InstalledResourceFile(std::string_view programDir);
// The line that tells how to copy the installed KADEMGR.TVR of a program in programDir
// into the current directory, or "" when there is no installed copy.
std::string ResourceCopyHint(std::string_view programDir);

// Writes the lines of a resource file without a string list and halts with
// kNoStringListExitCode.
[[noreturn]] void StopWithoutStringList(StartupMode mode);

// Where start-up messages go in the current mode; set by ManagerStartup (full-screen until
// then).
StartupMode CurrentStartupMode();
// Sets it without the start-up (a command that does its own, such as the folder check).
void UseStartupMode(StartupMode mode);

}  // namespace kade
