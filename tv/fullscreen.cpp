#include "tv/fullscreen.h"

#include <clocale>

#include "platform/runtime/runtime.h"
#include "platform/screen/console.h"
#include "platform/term/curses_terminal.h"
#include "platform/term/speaker.h"

namespace kade::tv {

int RunFullScreen(const std::function<std::unique_ptr<TProgram>(term::Terminal&)>& makeApp,
                  const LoopErrorHandler& handler) {
  std::setlocale(LC_ALL, "");
  term::CursesTerminal terminal;
  term::BellSpeaker speaker(terminal);
  struct SpeakerScope {
    explicit SpeakerScope(screen::Speaker* s) { screen::SetSpeaker(s); }
    ~SpeakerScope() { screen::SetSpeaker(nullptr); }
  } speakerScope(&speaker);

  std::unique_ptr<TProgram> app = makeApp(terminal);
  handler.install();
  try {
    app->Run();
  } catch (const RunError& error) {
    // The notice goes on the framework's screen and stays readable after the terminal is
    // given back; errors while the handler runs take the ordinary path.
    handler.remove();
    if (error.code() == 255) {
      // Ctrl-C writes one line at the cursor: on an empty screen, so the line is all that
      // stays on the terminal.
      console::TextAttr(0x07);
      console::ClrScr();
    }
    int code = handler.handle(error);
    if (error.code() != 0) terminal.KeepScreenOnStop();
    app.reset();
    return code;
  }
  handler.remove();
  app.reset();
  return 0;
}

}  // namespace kade::tv
