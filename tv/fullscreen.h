// The full-screen run of both programs: the real terminal with its speaker, the
// application built on it, its event loop inside the program's run-time error handler, and
// the way out for a run-time error (the handler's notice stays readable on the terminal).
// Returns the program's exit code.
#pragma once

#include <functional>
#include <memory>

#include "platform/term/terminal.h"
#include "tv/app.h"

namespace kade {
class RunError;
}

namespace kade::tv {

// The error handler around the event loop (the programs pass the error log's).
struct LoopErrorHandler {
  std::function<void()> install, remove;
  // Shows and records the error; returns the exit code.
  std::function<int(const RunError& error)> handle;
};

int RunFullScreen(const std::function<std::unique_ptr<TProgram>(term::Terminal&)>& makeApp,
                  const LoopErrorHandler& handler);

}  // namespace kade::tv
