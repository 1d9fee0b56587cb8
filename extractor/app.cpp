#include "extractor/app.h"

#include "common/utils.h"
#include "extractor/extract_dialogs.h"
#include "platform/dos/dos.h"
#include "tv/helpview.h"
#include "tv/msgbox.h"

namespace kade {

using namespace kade::tv;

bool ExtractHelpInUse = false;

namespace {

void SignalEnd(uint16_t command) { Beep(command == cmCancel ? kBeepCancel : kBeepOk); }

}  // namespace

TExtractorApp::TExtractorApp(term::Terminal& terminal) : TApplication(terminal) {
  Init();
  RegisterExtractDialogTypes();
  TGadgets gadgets = InsertGadgets(*this);
  clock = gadgets.clock;
  heap = gadgets.heap;
  // Every message box ends with the signal of its answer.
  SetMessageBoxSignal([](uint16_t kind) { Beep(kind); });
  SoundOn = 1;
  ShowInfoAtStart = true;
  SelectedFile.clear();
  HelpAllowedExt = true;
  ExtractHelpInUse = false;
}

TExtractorApp::~TExtractorApp() { SetMessageBoxSignal(nullptr); }

TMenuBar* TExtractorApp::InitMenuBar(TRect r) {
  r.b.y = r.a.y + 1;
  return new TMenuBar(r, NewMenu({
                             SubMenu("~\xF0~", 0, {MenuItem("~I~nfo", cmInfo, kbNoKey, 2)}, kbAltSpace),
                             SubMenu("~E~xtracter", 0,
                                     {MenuItem("~K~adeDoor Database", cmExtractDoor, kbNoKey, 4),
                                      MenuItem("~X~arvo Database", cmExtractXarvo, kbNoKey, 5)}),
                         }));
}

TStatusLine* TExtractorApp::InitStatusLine(TRect r) {
  r.a.y = r.b.y - 1;
  std::vector<TStatusItem> items{{"~Alt-X~ Exit", AltCode('X'), cmQuit},
                                  {"~Alt-F3~ Close", kbAltF3, cmClose},
                                  {"~F1~ Help", kbF1, cmExtractHelp}};
  for (TStatusItem& k : StdStatusKeys()) items.push_back(std::move(k));
  return new TStatusLine(r, {{0, 0xEFFF, std::move(items)}});
}

const TPalette& TExtractorApp::GetPalette() const {
  // The standard entries and the help window's, in the three modes.
  static const std::array<TPalette, 3> palettes = [] {
    std::array<TPalette, 3> p;
    for (AppPalette m : {apColor, apBlackWhite, apMonochrome})
      p[static_cast<size_t>(m)] = StandardAppPalette(m) + HelpPaletteEntries(m);
    return p;
  }();
  return palettes[static_cast<size_t>(appPalette)];
}

void TExtractorApp::FilterEvent(TEvent& event) { leftButtonOnly_.Filter(event); }

void TExtractorApp::GetEvent(TEvent& event) {
  if (ShowInfoAtStart) {
    // The first event comes at once, so the information box is up before any key.
    event = TEvent{};
    return;
  }
  TApplication::GetEvent(event);
  if (event.what == evCommand && event.message.command == cmExtractHelp && !ExtractHelpInUse &&
      HelpAllowedExt) {
    ShowHelpWindow();
    event.what = evNothing;
  }
}

void TExtractorApp::Idle() {
  TApplication::Idle();
  if (clock) clock->Update();
  if (heap) heap->Update();
}

void TExtractorApp::ShowHelpWindow() {
  ExtractHelpInUse = true;
  uint16_t result = cmCancel;
  if (ShowHelp(kExtractHelpFileName, dos::ProgramDirectory(), GetHelpCtx(), &result))
    SignalEnd(result);
  else
    MessageBox("Could not open help file.", mfError | mfOKButton);
  ExtractHelpInUse = false;
}

void TExtractorApp::ShowInfo() {
  auto* box = new TDialog(TRect(0, 0, 60, 13), "Info");
  box->options |= ofCentered;
  TRect r = box->GetExtent();
  r.Grow(-1, -1);
  r.b.y -= 3;
  box->Insert(new TStaticText(r, "\r\x03KadeDoor Extracter v1.00"));
  box->Insert(new TButton(TRect(10, 10, 20, 12), "O~K~", cmOK, bfDefault));
  box->SelectNext(false);
  RunDialog(box, 2);
}

void TExtractorApp::RunDialog(TDialog* dialog, uint16_t helpCtx) {
  dialog->helpCtx = helpCtx;
  if (TView* v = ValidView(dialog)) {
    SignalEnd(deskTop->ExecView(v));
    delete v;
  }
}

void TExtractorApp::HandleEvent(TEvent& event) {
  if (ShowInfoAtStart) {
    ShowInfoAtStart = false;
    ShowInfo();
    ClearEvent(event);
    return;
  }
  TApplication::HandleEvent(event);
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmExtractDoor:
      if (ChooseFile("DBF???.DBF", "Select KadeDoor-Database to Extract", 4))
        RunDialog(new DoorExtractDialog, 4);
      break;
    case cmExtractXarvo:
      if (ChooseFile("XARVO.DBF", "Select Xarvo-Database to Extract", 5)) RunDialog(new XarvoExtractDialog, 5);
      break;
    case cmInfo:
      ShowInfo();
      break;
    default:
      return;
  }
  ClearEvent(event);
}

}  // namespace kade
