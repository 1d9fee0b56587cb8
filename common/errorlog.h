// The run-time error handler of both programs and its log, ERROR.LOG.
//
// Installed right before the event loop and removed right after it. A run-time error or a
// halt with a non-zero code that ends the program while it is installed is shown as a
// white-on-black notice with three bells and appended as one line to ERROR.LOG in the
// current directory; the program then ends with exit code 0. Ctrl-C (code 255) only writes
// its text. Errors before and after the loop take the run time's ordinary report.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos.h"
#include "platform/runtime/runtime.h"

namespace kade {

// Makes HandleRunTimeError the run time's error handler (platform/runtime/runtime.h). Leave the
// loop by an ordinary return and call RemoveErrorHandler afterwards; an error that escapes
// the loop must still find the handler in place, so this is not a scope guard.
void InstallErrorHandler();
// Back to the run time's ordinary report.
void RemoveErrorHandler();

// The handler: shows the notice, appends the log line and gives exit code 0. Code 0 does
// nothing; code 255 writes ErrorText(255) and a line end and logs nothing. If ERROR.LOG
// cannot be created or written, that I/O error is raised from here.
int HandleRunTimeError(const RunError& error);

// ErrorText, the text of an error code, is the run time's (platform/runtime/runtime.h).

// "Runtime error 5 at 1A2B:00C4 (File access denied)": the part the notice and the log share.
std::string RunTimeErrorText(uint16_t code, uint16_t segment, uint16_t offset);

// One ERROR.LOG line without its line end:
// "03/03/1996 09:05:07 Runtime error 5 at 1A2B:00C4 (File access denied)".
std::string ErrorLogLine(const dos::DateTime& when, uint16_t code, uint16_t segment, uint16_t offset);

// Appends ErrorLogLine and CR LF to ERROR.LOG in the current directory, creating the file
// when it is missing. A DOS end-of-file mark (Ctrl-Z) in the file's last 128 bytes is
// written over, as DOS text files are appended to. Raises the I/O error when the file
// cannot be created or written. Only a regular file of the folder with one name is written:
// a symbolic or hard link, a folder, a pipe or a device at the name raises JobRefused
// (common/refusal.h) and nothing is written; the handler then writes the line on stderr.
void AppendErrorLog(const dos::DateTime& when, uint16_t code, uint16_t segment, uint16_t offset);

// Clears the screen and writes the notice in white on black through the console, then
// shows the screen at once. A subject (RunError::subject) adds a line "While <subject>."
// under the error, so the sysop knows which file failed.
void ShowErrorNotice(uint16_t code, uint16_t segment, uint16_t offset, const std::string& subject = {});

}  // namespace kade
