#include "manager/frame_commands.h"

#include "common/utils.h"
#include "manager/app.h"
#include "manager/app_commands.h"
#include "manager/desktop.h"
#include "manager/logviewer.h"
#include "manager/resources.h"
#include "platform/dos/dos.h"
#include "tv/app.h"
#include "tv/colorsel.h"
#include "tv/helpview.h"
#include "tv/mousedlg.h"
#include "tv/msgbox.h"

namespace kade {

using namespace kade::tv;

namespace {

void SignalEnd(uint16_t command) { Beep(command == cmCancel ? kBeepCancel : kBeepOk); }

void Colors() {
  TPalette& current = TManagerApp::Palettes()[static_cast<size_t>(TProgram::appPalette)];
  TPalette copy = current;
  uint16_t command = RunColorDialog(copy, hcColorDialog);
  if (command != cmCancel) {
    current = copy;
    TProgram::application->RedrawAll();
  }
  SignalEnd(command);
}

}  // namespace

void RegisterFrameTypes() { RegisterLogViewerTypes(); }

bool HandleFrameCommand(uint16_t command) {
  switch (command) {
    case cmColors:
      Colors();
      return true;
    case cmMouse:
      SignalEnd(RunMouseDialog(hcMouseDialog));
      return true;
    case cmViewLog:
      OpenLogViewer();
      return true;
    case cmSaveDesktop:
      SaveDesktop();
      return true;
    case cmRetrieveDesktop:
      RetrieveDesktop();
      return true;
    default:
      return false;
  }
}

void HandleHelpRequest(TEvent& event) {
  if (event.what != evCommand || event.message.command != cmHelp || HelpInUse || !HelpAllowed) return;
  HelpInUse = 1;
  uint16_t result = cmCancel;
  if (ShowHelp(kHelpFileName, dos::ProgramDirectory(), TProgram::application->GetHelpCtx(), &result))
    SignalEnd(result);
  else
    MessageBox(Str(2), mfError | mfOKButton);
  event.what = evNothing;
  HelpInUse = 0;
}

}  // namespace kade
