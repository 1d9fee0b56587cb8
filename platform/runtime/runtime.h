// The run time of both programs: run-time errors, I/O checking, halts, exit steps and the
// signals that end a program.
//
// A run-time error is a C++ exception (RunError) that unwinds to the program's main, which
// hands it to the error handler when one is installed (common/errorlog.h) and then runs the
// exit steps. Nothing here writes to the screen, and nothing here uses any other part of
// the programs: the terminal back end and the framework rely on it from below.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace kade {

// A run-time error or a halt. `code` is the exit code the run time reports (a DOS code,
// 1000+ for engine errors, 200-216 for run-time faults, 255 for Ctrl-C). The address is
// what the error notice and ERROR.LOG show as segment:offset: hosts have none, so a raiser
// gives the context of the failure as the offset (an engine context code such as 1107),
// and a halt shows 0000:0000.
class RunError : public std::runtime_error {
 public:
  RunError(uint16_t code, uint16_t segment = 0, uint16_t offset = 0, bool halt = false);
  uint16_t code() const { return code_; }
  uint16_t segment() const { return segment_; }
  uint16_t offset() const { return offset_; }
  bool isHalt() const { return halt_; }
  // What the failure was about, in the program's words ("importing DBF001.TXT into
  // DBF001.DBF"): set by the code that knows the files of a job and shown by the error
  // notice. Empty when nobody said.
  const std::string& subject() const { return subject_; }
  void SetSubject(std::string subject) { subject_ = std::move(subject); }

 private:
  uint16_t code_, segment_, offset_;
  bool halt_;
  std::string subject_;
};

// Raises run-time error `code`, with `context` as the address offset.
[[noreturn]] void RaiseRunError(uint16_t code, uint16_t context = 0);
// Ends the program with an exit code, running the exit steps (a halt, not an error).
[[noreturn]] void Halt(uint16_t exitCode);

// An exception (a run-time error, a halt) raised where it cannot unwind, inside a
// destructor, which must not throw, is kept by DeferError and thrown again by
// RaiseDeferredError: the frame calls it right after it destroys a dialog, and PollSignals
// at every safe point. Only the first one is kept until it is thrown.
void DeferError(std::exception_ptr error);
void RaiseDeferredError();

// I/O checking: on by default. CheckIo(code) with checking on raises a run-time error for
// a non-zero code; with checking off it stores the code for IoResult() and returns it.
void SetIoChecking(bool on);
bool IoChecking();
uint16_t CheckIo(uint16_t code, uint16_t context = 0);
// The code of the last failed operation under checking off; reading it clears it.
uint16_t IoResult();

// Turns checking off for a scope (existence tests).
class IoCheckingOff {
 public:
  IoCheckingOff() : was_(IoChecking()) { SetIoChecking(false); }
  ~IoCheckingOff() { SetIoChecking(was_); }
  IoCheckingOff(const IoCheckingOff&) = delete;
  IoCheckingOff& operator=(const IoCheckingOff&) = delete;

 private:
  bool was_;
};

// ---- Exit steps ----------------------------------------------------------------------------
// Modules with something to undo at the end (locks, open tables, the terminal) add a step
// once; at the end of the program, normal or not, the steps run newest first. A step that
// throws is skipped so the older steps still run.
using ExitStep = std::function<void()>;
// Returns an id for RemoveExitStep.
int AddExitStep(std::string name, ExitStep step);
void RemoveExitStep(int id);
void RunExitSteps();
bool HasExitStep(const std::string& name);

// ---- Signals -------------------------------------------------------------------------------
// SIGINT asks for the Ctrl-C path (run-time error 255); SIGHUP and SIGTERM ask the program
// to end in order (a halt with code 0 after the exit steps). The handlers only set flags and
// wake the event loop through WakeupFd(); PollSignals() turns a pending request into the
// exception at a safe point (the event loop, job progress). A second TERM or HUP while one
// is pending runs nothing more and ends the process at once.
void InstallSignalHandlers();
// A batch command has no Ctrl-C path: with this on, SIGINT ends it in order as SIGTERM
// does (a SignalHalt naming SIGINT).
void SetInterruptEndsInOrder(bool on);
void PollSignals();
bool SignalPending();
// The halt (exit code 0) PollSignals raises for SIGTERM or SIGHUP (and SIGINT in a batch
// command, see SetInterruptEndsInOrder): a batch command tells it
// from other halts by its type and names the signal.
class SignalHalt : public RunError {
 public:
  explicit SignalHalt(int sig) : RunError(0, 0, 0, true), signal_(sig) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};
// "SIGTERM", "SIGHUP", "SIGINT", else "signal N".
std::string SignalName(int sig);
// A descriptor that becomes readable when a signal arrives (for poll loops); -1 before
// InstallSignalHandlers.
int WakeupFd();
void DrainWakeup();

// Runs `body` as a program's main: catches a RunError (handing it to the installed error
// handler, see SetErrorHandler), runs the exit steps, and returns the exit code.
int RunProgram(const std::function<int()>& body);

// The handler that turns a run-time error inside the event loop into a notice and a log
// line; it returns the exit code to end with. Installed and removed around the event loop.
using ErrorHandler = std::function<int(const RunError&)>;
void SetErrorHandler(ErrorHandler handler);
void ClearErrorHandler();
bool ErrorHandlerInstalled();
// The text of an error code (a DOS code or a run-time fault); "Unknown error (#N)" for a
// code without one.
std::string ErrorText(uint16_t code);
// Reports an unhandled run-time error the run time's own way (a line on stderr) and gives
// its exit code.
int ReportUnhandled(const RunError& error);

}  // namespace kade
