#include <clocale>
#include <memory>

#include "common/errorlog.h"
#include "common/runtime.h"
#include "manager/app.h"
#include "manager/batch.h"
#include "manager/startup.h"
#include "platform/screen/console.h"
#include "platform/term/curses_terminal.h"
#include "platform/term/speaker.h"

namespace kade {

int RunFullScreenManager(const char*) {
  std::setlocale(LC_ALL, "");
  // Resource file present, KADE.CFG read (or created), strings loaded; otherwise this
  // halts with its message before the screen is taken over.
  ManagerStartup(StartupMode::kFullScreen);

  term::CursesTerminal terminal;
  term::BellSpeaker speaker(terminal);
  struct SpeakerScope {
    explicit SpeakerScope(screen::Speaker* s) { screen::SetSpeaker(s); }
    ~SpeakerScope() { screen::SetSpeaker(nullptr); }
  } speakerScope(&speaker);

  auto app = std::make_unique<TManagerApp>(terminal);
  InstallErrorHandler();
  try {
    app->Run();
  } catch (const RunError& error) {
    // The notice goes on the framework's screen and stays readable after the terminal is
    // given back; errors while the handler runs take the ordinary path.
    RemoveErrorHandler();
    if (error.code() == 255) {
      // Ctrl-C writes one line at the cursor: on an empty screen, so the line is all that
      // stays on the terminal.
      console::TextAttr(0x07);
      console::ClrScr();
    }
    int code = HandleRunTimeError(error);
    if (error.code() != 0) terminal.KeepScreenOnStop();
    app.reset();
    return code;
  }
  RemoveErrorHandler();
  app.reset();
  return 0;
}

}  // namespace kade
