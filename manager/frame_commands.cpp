/*
 * Runs the framework's colour and mouse dialogs and hands the command that ended each one to
 * SignalEnd.
 */
#include "manager/frame_commands.h"

#include "frame/frame_app.h"
#include "manager/logviewer.h"
#include "tv/colorsel.h"
#include "tv/mousedlg.h"

namespace kade {

using namespace kade::tv;

void RunColors(uint16_t helpCtx) {
  TPalette& current = TFrameApp::Palettes()[static_cast<size_t>(TProgram::appPalette)];
  TPalette copy = current;
  uint16_t command = RunColorDialog(copy, helpCtx);
  if (command != cmCancel) {
    // current refers into the palette table itself, so the redraw has to come after this
    // assignment.
    current = copy;
    TProgram::application->RedrawAll();
  }
  SignalEnd(command);
}

void RunMouse(uint16_t helpCtx) { SignalEnd(RunMouseDialog(helpCtx)); }

void RegisterFrameTypes() { RegisterLogViewerTypes(); }

}  // namespace kade
