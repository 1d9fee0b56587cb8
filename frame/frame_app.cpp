/*
 * Runs the event handling that both programs share. GetEvent catches the help command before any
 * view sees it, and HandleEvent looks up what TApplication left over in the command table and runs
 * the matching row. While FirstBoxDue holds, GetEvent hands out an empty event and HandleEvent
 * answers it with the first box. StartFrame has to run before the gadgets and the message-box
 * signal work.
 */
#include "frame/frame_app.h"

#include "common/utils.h"
#include "platform/dos/dos.h"
#include "tv/helpview.h"
#include "tv/msgbox.h"

namespace kade {

using namespace kade::tv;

void SignalEnd(uint16_t command) { Beep(command == cmCancel ? kBeepCancel : kBeepOk); }

TFrameApp::TFrameApp(term::Terminal& terminal, FrameHelp help, std::vector<FrameCommand>& commands)
    : TApplication(terminal), help_(help), commands_(commands) {}

// Takes back the hook set in StartFrame, so that a message box shown after the application is gone
// gives no signal.
TFrameApp::~TFrameApp() { SetMessageBoxSignal(nullptr); }

void TFrameApp::StartFrame() {
  TGadgets gadgets = InsertGadgets(*this);
  clock = gadgets.clock;
  heap = gadgets.heap;
  // Every message box of the program ends with the signal of its answer.
  SetMessageBoxSignal([](uint16_t kind) { Beep(kind); });
  SoundOn = 1;
}

// Built once, on the first call, and shared from then on, so a change made through the reference
// is what GetPalette returns next. The AppPalette value is the index in both places.
std::array<TPalette, 3>& TFrameApp::Palettes() {
  static std::array<TPalette, 3> p = [] {
    std::array<TPalette, 3> r;
    for (AppPalette m : {apColor, apBlackWhite, apMonochrome})
      r[static_cast<size_t>(m)] = StandardAppPalette(m) + HelpPaletteEntries(m);
    return r;
  }();
  return p;
}

const TPalette& TFrameApp::GetPalette() const { return Palettes()[static_cast<size_t>(appPalette)]; }

void TFrameApp::FilterEvent(TEvent& event) { leftButtonOnly_.Filter(event); }

void TFrameApp::GetEvent(TEvent& event) {
  // The box itself is opened in HandleEvent. ShowFirstBox must end FirstBoxDue, or the loop would
  // keep getting empty events and no key would arrive.
  if (FirstBoxDue()) {
    // The first event comes at once, so the first box is up before any key.
    event = TEvent{};
    return;
  }
  TApplication::GetEvent(event);
  if (event.what == evCommand && event.message.command == help_.command && MayShowHelp()) {
    ShowHelpWindow();
    event.what = evNothing;
  }
}

void TFrameApp::ShowHelpWindow() {
  // Told before the window opens, so that MayShowHelp can refuse a second help key while the first
  // help is still up.
  HelpShown(true);
  uint16_t result = cmCancel;
  if (ShowHelp(help_.fileName, dos::ProgramDirectory(), GetHelpCtx(), &result)) SignalEnd(result);
  else MessageBox(HelpMissingText(), mfError | mfOKButton);
  HelpShown(false);
}

void TFrameApp::Idle() {
  TApplication::Idle();
  // Both pointers stay null until StartFrame has inserted the gadgets.
  if (clock) clock->Update();
  if (heap) heap->Update();
}

bool TFrameApp::CommandBusy(uint16_t) const { return false; }

FrameCommand* FindCommand(std::vector<FrameCommand>& commands, uint16_t command) {
  for (FrameCommand& c : commands)
    if (c.command == command) return &c;
  return nullptr;
}

void TFrameApp::HandleEvent(TEvent& event) {
  if (FirstBoxDue()) {
    ShowFirstBox();
    ClearEvent(event);
    return;
  }
  TApplication::HandleEvent(event);
  if (event.what != evCommand) return;
  const FrameCommand* row = FindCommand(commands_, event.message.command);
  if (!row) return;
  ClearEvent(event);
  // The event is already cleared, so a busy command is swallowed here and not passed on.
  if (row->busyFlag && CommandBusy(row->command)) return;
  // A copy: what runs may change the table (the tests plug their own dialogs in).
  const FrameCommand run = *row;
  run.run(run.helpCtx);
}

}  // namespace kade
