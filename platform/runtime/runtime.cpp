/*
 * Turns I/O failures, halts and signals into C++ exceptions and ends a program with an exit code
 * after its cleanup. Code inside the body given to RunProgram throws RunError, directly or through
 * CheckIo; RunProgram passes it to the installed handler, or else to the standard report, and then
 * runs the exit steps. Signal handlers only set flags and write to a pipe, and the exception is
 * thrown later, when the program calls PollSignals. All of this state is global to the process,
 * and InstallSignalHandlers must run before the flags or the pipe are of use.
 */
#include "platform/runtime/runtime.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace kade {

namespace {

struct ErrorTextRow {
  uint16_t code;
  const char* text;
};

constexpr ErrorTextRow kErrorTexts[] = {
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "No more files"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read error"},
    {210, "Object not initialized"},
    {211, "Call to abstract method"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
    {215, "Arithmetic overflow error"},
    {216, "General Protection fault"},
    {255, "User used ^C to abort program"},
};

std::string Describe(uint16_t code, bool halt) {
  return (halt ? "halt with exit code " : "run-time error ") + std::to_string(code);
}

bool g_ioChecking = true;
// Holds the latest failure seen with checking off until IoResult takes it; a later success does
// not clear it.
uint16_t g_ioResult = 0;

struct Step {
  int id;
  std::string name;
  ExitStep step;
};
// A function-local static is built on first use, so static objects in other source files can add
// steps during their own construction.
std::vector<Step>& Steps() {
  static std::vector<Step> steps;
  return steps;
}
int g_nextStepId = 1;
bool g_stepsRunning = false;

ErrorHandler& Handler() {
  static ErrorHandler handler;
  return handler;
}

// Signal state: written by the handlers, read at safe points.
volatile std::sig_atomic_t g_breakRequested = 0;
volatile std::sig_atomic_t g_endRequested = 0;  // the signal number
volatile std::sig_atomic_t g_interruptEnds = 0;
int g_wakeRead = -1;
int g_wakeWrite = -1;

// Keeps to what is allowed in a signal handler: flag writes, write() and _exit(). The flag is set
// before the byte is written, so a loop woken by the pipe finds it. A full pipe makes the write
// fail, which does no harm because unread bytes already wake the reader.
void OnSignal(int sig) {
  if (sig == SIGINT && !g_interruptEnds) {
    g_breakRequested = 1;
  } else {
    // For example, a second SIGTERM (15) before the first is polled exits with 143, without exit
    // steps.
    if (g_endRequested) _exit(128 + sig);  // asked twice: stop now
    g_endRequested = sig;
  }
  if (g_wakeWrite >= 0) {
    char b = 1;
    [[maybe_unused]] ssize_t n = write(g_wakeWrite, &b, 1);
  }
}

}  // namespace

RunError::RunError(uint16_t code, uint16_t segment, uint16_t offset, bool halt)
    : std::runtime_error(Describe(code, halt)), code_(code), segment_(segment), offset_(offset), halt_(halt) {}

// The context becomes the offset: code 2 with context 0x1A is reported as "Runtime error 2 at
// 0000:001A (File not found)."
void RaiseRunError(uint16_t code, uint16_t context) { throw RunError(code, 0, context); }

void Halt(uint16_t exitCode) { throw RunError(exitCode, 0, 0, true); }

namespace {
std::exception_ptr& Deferred() {
  static std::exception_ptr error;
  return error;
}
}  // namespace

// Keeps the first error and drops later ones until PollSignals or RaiseDeferredError throws it.
void DeferError(std::exception_ptr error) {
  if (!Deferred()) Deferred() = std::move(error);
}

void RaiseDeferredError() {
  if (!Deferred()) return;
  std::exception_ptr error = std::move(Deferred());
  // Emptied before the throw, so the error is raised once and a new one can be deferred.
  Deferred() = nullptr;
  std::rethrow_exception(error);
}

void SetIoChecking(bool on) { g_ioChecking = on; }
bool IoChecking() { return g_ioChecking; }

uint16_t CheckIo(uint16_t code, uint16_t context) {
  if (code == 0) return 0;
  if (g_ioChecking) RaiseRunError(code, context);
  g_ioResult = code;
  return code;
}

// Reading clears the code: after a failure with 2, the first call gives 2 and the next gives 0.
uint16_t IoResult() { return std::exchange(g_ioResult, 0); }

int AddExitStep(std::string name, ExitStep step) {
  // Ids are not reused, so removing a step that has already run finds nothing and does no harm.
  int id = g_nextStepId++;
  Steps().push_back({id, std::move(name), std::move(step)});
  return id;
}

void RemoveExitStep(int id) {
  auto& steps = Steps();
  for (auto it = steps.begin(); it != steps.end(); ++it) {
    if (it->id == id) {
      steps.erase(it);
      return;
    }
  }
}

bool HasExitStep(const std::string& name) {
  for (const auto& s : Steps())
    if (s.name == name) return true;
  return false;
}

void RunExitSteps() {
  // A step that calls this again returns here; the outer loop carries on with the remaining steps.
  if (g_stepsRunning) return;
  g_stepsRunning = true;
  // Newest first; each step is taken off before it runs, so a step never runs twice.
  while (!Steps().empty()) {
    // Moved out rather than referenced, because a step may add steps and so reallocate the vector.
    // Steps added that way run next.
    Step s = std::move(Steps().back());
    Steps().pop_back();
    try {
      s.step();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "exit step %s failed: %s\n", s.name.c_str(), e.what());
    } catch (...) {
      std::fprintf(stderr, "exit step %s failed\n", s.name.c_str());
    }
  }
  g_stepsRunning = false;
}

void InstallSignalHandlers() {
  if (g_wakeRead < 0) {
    int fds[2];
    // Non-blocking at both ends: the handler must not hang on a full pipe, and DrainWakeup relies
    // on an empty pipe ending its loop. If the pipe cannot be made, the descriptors stay -1 and
    // the flags still work.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      g_wakeRead = fds[0];
      g_wakeWrite = fds[1];
    }
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocking wait returns and the loop polls
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // A file-size limit and a closed pipe are write failures like a full disk: the write
  // returns its error, and the job reports it and removes what it had begun.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void SetInterruptEndsInOrder(bool on) { g_interruptEnds = on ? 1 : 0; }

// Looks at the signal flags only; a deferred error does not show here, although PollSignals raises
// it.
bool SignalPending() { return g_breakRequested || g_endRequested; }

// Raises at most one thing per call: a deferred error first, then an end request, then a break.
// What was not raised stays pending for the next call.
void PollSignals() {
  RaiseDeferredError();
  if (g_endRequested) {
    int sig = g_endRequested;
    g_endRequested = 0;
    throw SignalHalt(sig);
  }
  if (g_breakRequested) {
    g_breakRequested = 0;
    throw RunError(255);
  }
}

std::string SignalName(int sig) {
  switch (sig) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    default:
      return "signal " + std::to_string(sig);
  }
}

int WakeupFd() { return g_wakeRead; }

// Drain before checking the flags; the other way round, a signal arriving in between loses its
// wake-up byte while its flag waits unseen.
void DrainWakeup() {
  if (g_wakeRead < 0) return;
  char buf[64];
  while (read(g_wakeRead, buf, sizeof buf) > 0) {
  }
}

std::string ErrorText(uint16_t code) {
  for (const auto& row : kErrorTexts)
    if (row.code == code) return row.text;
  return "Unknown error (#" + std::to_string(code) + ")";
}

void SetErrorHandler(ErrorHandler handler) { Handler() = std::move(handler); }
void ClearErrorHandler() { Handler() = nullptr; }
bool ErrorHandlerInstalled() { return static_cast<bool>(Handler()); }

int ReportUnhandled(const RunError& error) {
  if (error.isHalt()) return error.code();
  std::fprintf(stderr, "Runtime error %u at %04X:%04X (%s).\n", error.code(), error.segment(), error.offset(),
               ErrorText(error.code()).c_str());
  // An exit status keeps only eight bits, so 256 would otherwise look like success.
  return error.code() > 255 ? 255 : error.code();
}

namespace {

int HandleRunError(const RunError& error) {
  if (!ErrorHandlerInstalled()) return ReportUnhandled(error);
  // The handler is taken off first, so an error while it runs takes the ordinary path.
  ErrorHandler handler = std::move(Handler());
  // A moved-from std::function has unspecified contents, so it is emptied explicitly.
  ClearErrorHandler();
  try {
    return handler(error);
  } catch (const RunError& inner) {
    return ReportUnhandled(inner);
  }
}

}  // namespace

// The exit code is settled before the exit steps run, so a failing step cannot change it.
int RunProgram(const std::function<int()>& body) {
  int exitCode = 0;
  try {
    exitCode = body();
  } catch (const RunError& error) {
    exitCode = HandleRunError(error);
  } catch (const std::bad_alloc&) {
    exitCode = HandleRunError(RunError(203));  // heap overflow
  }
  try {
    RunExitSteps();
  } catch (...) {
  }
  return exitCode;
}

}  // namespace kade
