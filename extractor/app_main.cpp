/*
 * Starts the full-screen extractor by handing tv::RunFullScreen a factory for the application
 * object and the three functions for run-time errors.
 */
#include <memory>

#include "common/errorlog.h"
#include "extractor/app.h"
#include "extractor/batch.h"
#include "tv/fullscreen.h"

namespace kade {

int RunFullScreenExtractor() {
  return tv::RunFullScreen(
      [](term::Terminal& terminal) -> std::unique_ptr<tv::TProgram> {
        return std::make_unique<TExtractorApp>(terminal);
      },
      {InstallErrorHandler, RemoveErrorHandler, HandleRunTimeError});
}

}  // namespace kade
