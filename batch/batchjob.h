// The one runner of the batch commands of both programs (kademgr import, list and stats,
// kadeext door and xarvo).
//
// A batch command ends with exit code 0 on success, 1 on failure and 2 for wrong usage; an
// import that is done but could not store some of its input as written ends with 3. A
// run-time error never becomes the exit code; a failure wins over 3. Every failure writes one sentence on stderr,
// "PROGRAM: ...", that names the file and the reason:
//  - a start-up read (KADE.CFG, KADE.CTL, KADEMGR.TVR, ...) that fails, run through
//    ReadStartupFile: "kademgr: cannot read KADE.CTL: run-time error 100 (Disk read error);
//    it holds 646 bytes, ..." (or "cannot create" for a missing file that could not be made);
//  - a job that refuses to go on (JobRefused: another import runs in the folder, a link at
//    an aside name, ...): its own sentence;
//  - a failure of the job itself: the command's own sentence (its `failure` text), which
//    names the table or file it was working on.
// The start-up's own stops (KADEMGR.TVR missing, a wrong KADE_CTL_KEY) write their lines
// and end with their exit code as before.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/runtime.h"

namespace kade {

// Exit code of a job that is done but did not store all of its input as written.
inline constexpr int kExitNotAsWritten = 3;

// A run-time error (or a stop) met while reading or creating a file a command needs before
// its job. It keeps the code, address and kind of the error it stands for, so a program
// that does not look at the file reports it exactly as that error.
class StartupFileError : public RunError {
 public:
  StartupFileError(const RunError& error, std::string file, bool existed, std::string note);
  const std::string& file() const { return file_; }
  // False when the file was missing and creating it failed.
  bool existed() const { return existed_; }
  // What the command knows about the file's form, for the sentence ("" when nothing).
  const std::string& note() const { return note_; }

 private:
  std::string file_;
  bool existed_;
  std::string note_;
};

// Runs `read`, the start-up read of `file` (created by `read` when missing). A run-time
// error, or a stop with a non-zero exit code, inside it leaves as a StartupFileError naming
// the file. `note` is added to the sentence when the read ended early (a record cut short),
// for example "a control file holds 2831 bytes".
void ReadStartupFile(std::string_view file, const std::function<void()>& read, std::string_view note = {});

// True when `file` (a DOS name) is a folder on the host: DOS calls that a missing file or a
// denied access, and a sentence should say what it is.
bool IsFolder(std::string_view file);

// The sentence of a StartupFileError, without the program's name.
std::string StartupFailureText(const StartupFileError& error);

// The sentence of a failure of the job itself (without the program's name).
using BatchFailureText = std::function<std::string(const RunError& error)>;

// What a job stopped by a signal has left, for the sentence: "DBF002 was left as it was".
using BatchStopText = std::function<std::string()>;

// Runs a batch command's `body` and gives its exit code. A StartupFileError that escapes it
// is written as "PROGRAM: " + StartupFailureText; any other run-time error (not a halt) as
// "PROGRAM: " + failure(error); both end with exit code 1. SIGTERM or SIGHUP end the job at
// its next safe point as in the full-screen programs (files safe, exit steps run), but a
// batch command, run by cron or a service manager, must not look successful: it writes
// "PROGRAM: stopped by SIGTERM; " + stopped() and ends with exit code 1; SIGINT (Ctrl-C on
// the terminal the command runs on) ends it the same way. Any other halt
// passes on unchanged. A summary that cannot be written on stdout (a full disk, a closed
// pipe) is a failure too: a sentence and exit code 1.
int RunBatchJob(std::string_view program, const std::function<int()>& body, const BatchFailureText& failure,
                const BatchStopText& stopped = {});

// Writes "PROGRAM: TEXT" and a line end on stderr; TEXT is CP437 and shown as UTF-8 with
// control bytes as glyphs.
void SayBatch(std::string_view program, std::string_view text);

}  // namespace kade
