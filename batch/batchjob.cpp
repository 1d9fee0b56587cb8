/*
 * Runs a batch command's body and turns the ways it can fail into one sentence on stderr and exit
 * code 1. ReadStartupFile wraps an error from a start-up read together with the file's name,
 * RunBatchJob catches it, and StartupFailureText words it. SayBatch writes the sentences, clearing
 * an import's bar first.
 */
#include "batch/batchjob.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "articles/progress.h"
#include "batch/batch_meter.h"
#include "common/refusal.h"
#include "platform/codepage/cp437.h"
#include "platform/dos/dos.h"

namespace kade {

StartupFileError::StartupFileError(const RunError& error, std::string file, bool existed, std::string note)
    : RunError(error), file_(std::move(file)), existed_(existed), note_(std::move(note)) {}

void ReadStartupFile(std::string_view file, const std::function<void()>& read, std::string_view note) {
  std::string host;
  // Looked up before the read, because read may create the file and the answer would then be
  // wrong.
  bool existed = dos::ResolveExisting(file, host) == 0;
  try {
    read();
  } catch (const StartupFileError&) {
    // An inner ReadStartupFile has already named its file. This handler must precede the one for
    // RunError, the base class, or the error would be wrapped again under the outer name.
    throw;
  } catch (const RunError& error) {
    // A halt with code 0 is no failure, so it passes on unwrapped.
    if (error.isHalt() && error.code() == 0) throw;
    throw StartupFileError(error, std::string(file), existed, std::string(note));
  }
}

bool IsFolder(std::string_view file) {
  std::string host;
  struct stat st {};
  return dos::ResolveExisting(file, host) == 0 && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string StartupFailureText(const StartupFileError& error) {
  const std::string& file = error.file();
  if (error.isHalt())  // the stop has written its own lines already
    return "cannot read " + file + (error.note().empty() ? "" : ": " + error.note()) + "; nothing was changed";
  // DOS reports a folder at the name as a denied access; the sysop is told what it is.
  if (error.existed() && IsFolder(file))
    return "cannot read " + file + ": it is a folder, not a file; nothing was changed";
  if (std::string what = dos::RefusedEntry(file); error.existed() && !what.empty())
    return "cannot read " + file + ": it is " + what + ", which the programs never open; nothing was changed";
  std::string host;
  struct stat st {};
  std::string text = (error.existed() ? "cannot read " : "cannot create ") + file + ": " + JobErrorText(error.code());
  // Only a read fault tells the size. For 646 bytes and the note "a control file holds 2831 bytes"
  // this adds "; it holds 646 bytes, a control file holds 2831 bytes".
  if (error.code() == dos::kReadFault && dos::ResolveExisting(file, host) == 0 && stat(host.c_str(), &st) == 0) {
    text += "; it holds " + std::to_string(st.st_size) + (st.st_size == 1 ? " byte" : " bytes");
    if (!error.note().empty()) text += ", " + error.note();
  }
  return text + "; nothing was changed";
}

void SayBatch(std::string_view program, std::string_view text) {
  EndImportMeters();
  std::string line = std::string(program) + ": " + codepage::Cp437ToUtf8(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

int RunBatchJob(std::string_view program, const std::function<int()>& body, const BatchFailureText& failure,
                const BatchStopText& stopped) {
  SetInterruptEndsInOrder(true);
  try {
    int code = body();
    // The summary on stdout is the job's result: a full disk or a closed pipe there is a
    // failure of the job.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      // Copied at once, since later library calls may overwrite errno. The return below replaces
      // the body's own code, even kExitNotAsWritten.
      const int err = errno;
      SayBatch(program, std::string("cannot write the summary on standard output: ") + std::strerror(err));
      return 1;
    }
    return code;
  } catch (const StartupFileError& error) {
    SayBatch(program, StartupFailureText(error));
    return 1;
  } catch (const JobRefused& refused) {
    SayBatch(program, refused.sentence());
    return 1;
  } catch (const SignalHalt& halt) {
    // An empty stopped function selects the general sentence.
    SayBatch(program, "stopped by " + SignalName(halt.signal()) + "; " +
                          (stopped ? stopped() : std::string("the files it writes were left as they were")));
    return 1;
  } catch (const RunError& error) {
    // Rethrown unchanged, so a halt's code reaches the caller instead of becoming 1.
    if (error.isHalt()) throw;
    SayBatch(program, failure(error));
    return 1;
  }
}

}  // namespace kade
