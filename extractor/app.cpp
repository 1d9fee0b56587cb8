/*
 * Puts the extractor's menu, status line, commands and information box on the shared application
 * frame. A menu item sends a command, whose row in the command table holds the function that runs
 * it; that function finds the application through Extractor() and ends in RunDialog.
 * ShowInfoAtStart and ExtractHelpInUse are the state behind the answers to the frame's questions
 * about the first box and help.
 */
#include "extractor/app.h"

#include "common/utils.h"
#include "extractor/extract_dialogs.h"
#include "resources/extract_contexts.h"
#include "tv/msgbox.h"

namespace kade {

using namespace kade::tv;

bool ExtractHelpInUse = false;

namespace {

// The cast is unchecked, so the running application must be a TExtractorApp whenever a command row
// runs.
TExtractorApp& Extractor() { return static_cast<TExtractorApp&>(*TProgram::application); }

}  // namespace

std::vector<FrameCommand>& ExtractorCommands() {
  static std::vector<FrameCommand> commands = {
      // command          help context     busy   what runs
      {cmInfo, hcInfo, false, [](uint16_t) { Extractor().ShowInfo(); }},
      {cmExtractDoor, hcDoorExtract, false,
       [](uint16_t helpCtx) {
         // The dialog is created only after a successful choice; a cancelled one leaves nothing to
         // free.
         if (Extractor().ChooseFile("DBF???.DBF", "Select KadeDoor-Database to Extract", helpCtx))
           Extractor().RunDialog(new DoorExtractDialog, helpCtx);
       }},
      {cmExtractXarvo, hcXarvoExtract, false,
       [](uint16_t helpCtx) {
         if (Extractor().ChooseFile("XARVO.DBF", "Select Xarvo-Database to Extract", helpCtx))
           Extractor().RunDialog(new XarvoExtractDialog, helpCtx);
       }},
  };
  return commands;
}

TExtractorApp::TExtractorApp(term::Terminal& terminal)
    : TFrameApp(terminal, FrameHelp{kExtractHelpFileName, cmExtractHelp}, ExtractorCommands()) {
  // Called in this body because virtual calls made during a base constructor would not reach this
  // class's overrides, such as InitMenuBar.
  Init();
  RegisterExtractDialogTypes();
  StartFrame();
  ShowInfoAtStart = true;
  SelectedFile.clear();
  HelpAllowedExt = true;
  ExtractHelpInUse = false;
}

TMenuBar* TExtractorApp::InitMenuBar(TRect r) {
  r.b.y = r.a.y + 1;
  return new TMenuBar(r, NewMenu({
                             SubMenu("~\xF0~", hcNoContext, {MenuItem("~I~nfo", cmInfo, kbNoKey, hcInfo)}, kbAltSpace),
                             SubMenu("~E~xtracter", hcNoContext,
                                     {MenuItem("~K~adeDoor Database", cmExtractDoor, kbNoKey, hcDoorExtract),
                                      MenuItem("~X~arvo Database", cmExtractXarvo, kbNoKey, hcXarvoExtract)}),
                         }));
}

TStatusLine* TExtractorApp::InitStatusLine(TRect r) {
  r.a.y = r.b.y - 1;
  std::vector<TStatusItem> items{
      {"~Alt-X~ Exit", AltCode('X'), cmQuit}, {"~Alt-F3~ Close", kbAltF3, cmClose}, {"~F1~ Help", kbF1, cmExtractHelp}};
  for (TStatusItem& k : StdStatusKeys()) items.push_back(std::move(k));
  return new TStatusLine(r, {{0, 0xEFFF, std::move(items)}});
}

bool TExtractorApp::FirstBoxDue() const { return ShowInfoAtStart; }

void TExtractorApp::ShowFirstBox() {
  // Cleared before the box opens: the box runs modally, and FirstBoxDue would otherwise still
  // answer true meanwhile.
  ShowInfoAtStart = false;
  ShowInfo();
}

bool TExtractorApp::MayShowHelp() const { return !ExtractHelpInUse && HelpAllowedExt; }

void TExtractorApp::HelpShown(bool open) { ExtractHelpInUse = open; }

std::string TExtractorApp::HelpMissingText() const { return "Could not open help file."; }

void TExtractorApp::ShowInfo() {
  auto* box = new TDialog(TRect(0, 0, 60, 13), "Info");
  box->options |= ofCentered;
  TRect r = box->GetExtent();
  r.Grow(-1, -1);
  // Leaves the lower rows to the button: the extent 0..13 shrinks to 1..12, then to 1..9, and the
  // button starts at row 10.
  r.b.y -= 3;
  box->Insert(new TStaticText(r, "\r\x03KadeDoor Extracter v1.00"));
  box->Insert(new TButton(TRect(10, 10, 20, 12), "O~K~", cmOK, bfDefault));
  box->SelectNext(false);
  RunDialog(box, hcInfo);
}

// Takes over the dialog, which must come from new and not be used after the call. When ValidView
// returns null, nothing runs and no end signal is given.
void TExtractorApp::RunDialog(TDialog* dialog, uint16_t helpCtx) {
  dialog->helpCtx = helpCtx;
  if (TView* v = ValidView(dialog)) {
    SignalEnd(deskTop->ExecView(v));
    delete v;
  }
}

}  // namespace kade
