#include <clocale>
#include <memory>

#include "common/errorlog.h"
#include "manager/app.h"
#include "manager/batch.h"
#include "manager/startup.h"
#include "tv/fullscreen.h"

namespace kade {

int RunFullScreenManager(const char*) {
  std::setlocale(LC_ALL, "");
  // Resource file present, KADE.CFG read (or created), strings loaded; otherwise this
  // halts with its message before the screen is taken over.
  ManagerStartup(StartupMode::kFullScreen);
  return tv::RunFullScreen(
      [](term::Terminal& terminal) -> std::unique_ptr<tv::TProgram> { return std::make_unique<TManagerApp>(terminal); },
      {InstallErrorHandler, RemoveErrorHandler, HandleRunTimeError});
}

}  // namespace kade
