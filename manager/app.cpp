/*
 * Ties the manager's menu, status line and dialogs to one command table. A menu or status item
 * sends a command, and the table row for it gives the help context, says whether the command has a
 * busy flag, and holds the function to run. Dialog rows go through DialogRun to RunDialog, which
 * owns the dialog from its building to its deletion. The table, the busy flags and the help and
 * about-box switches live outside the application object, so the constructor resets the switches
 * and flags each time.
 */
#include "manager/app.h"

#include <map>
#include <new>

#include "common/utils.h"
#include "door/config.h"
#include "manager/about.h"
#include "manager/config_dialog.h"
#include "manager/desktop.h"
#include "manager/frame_commands.h"
#include "manager/import_dialog.h"
#include "manager/layout_dialog.h"
#include "manager/list_dialog.h"
#include "manager/logviewer.h"
#include "manager/menueditor.h"
#include "manager/resources.h"
#include "manager/statistics_dialog.h"
#include "platform/runtime/runtime.h"
#include "resources/kadehlp_contexts.h"
#include "tv/msgbox.h"

namespace kade {

using namespace kade::tv;

// Together with HelpInUse this decides MayShowHelp: help opens when it is allowed and not already
// open.
uint8_t HelpAllowed = 1;
uint8_t ShowAboutAtStart = 0;  // set by the constructor, after the framework has started
uint8_t HelpInUse = 0;

namespace {

// The cast is unchecked: call this while TProgram::application points to a TManagerApp. The
// table's functions look the application up here on each run instead of holding a pointer, because
// the table outlives the application.
TManagerApp& Manager() { return static_cast<TManagerApp&>(*TProgram::application); }

// A dialog command: its factory's dialog, run with the row's help context.
std::function<void(uint16_t)> DialogRun(CommandDialogFactory factory) {
  return [factory = std::move(factory)](uint16_t helpCtx) { Manager().RunDialog(factory, helpCtx); };
}

// Built on first use from the table rows whose busy column is true. A command without such a row
// has no entry, so IsBusy answers false for it and SetBusy ignores it; a new command that needs a
// flag must say so in its row.
std::map<uint16_t, uint8_t>& BusyFlags() {
  static std::map<uint16_t, uint8_t> flags = [] {
    std::map<uint16_t, uint8_t> m;
    for (const FrameCommand& c : ManagerCommands())
      if (c.busyFlag) m[c.command] = 0;
    return m;
  }();
  return flags;
}

void ErrorMessage(uint16_t key) { MessageBox(Str(key), mfError | mfOKButton); }

}  // namespace

// Each function receives its row's help context. Those with an unnamed parameter ignore it, so
// changing the context in such a row does not reach the function. The statistics row has its own
// function instead of a bare DialogRun because its file checks must pass before the dialog is
// built.
std::vector<FrameCommand>& ManagerCommands() {
  static std::vector<FrameCommand> commands = {
      // command            help context     busy   what runs
      {cmAbout, hcNoContext, false, [](uint16_t) { ShowAboutBox(); }},
      {cmSound, hcNoContext, false, [](uint16_t) { RunSoundDialog(); }},
      {cmColors, hcColorDialog, false, RunColors},
      {cmMouse, hcMouseDialog, false, RunMouse},
      {cmViewLog, hcLogViewer, true, [](uint16_t) { OpenLogViewer(); }},
      {cmSaveDesktop, hcNoContext, false, [](uint16_t) { SaveDesktop(); }},
      {cmRetrieveDesktop, hcNoContext, false, [](uint16_t) { RetrieveDesktop(); }},
      {cmConfiguration, hcConfigDialog, true, DialogRun([] { return new TConfigDialog; })},
      {cmDoorLayout, hcLayout, true, DialogRun([] { return new TLayoutDialog; })},
      {cmMenuEditor, hcMenuEditor, true, DialogRun([] { return new MenuEditorDialog; })},
      {cmStatistics, hcStatistics, true,
       [](uint16_t helpCtx) {
         if (Manager().StatisticsPrerequisites()) Manager().RunDialog(NewStatisticsDialog, helpCtx);
       }},
      {cmImport, hcImport, true, DialogRun([] { return new ImportDialog; })},
      {cmArticleLists, hcList, true, DialogRun([] { return new ListDialog; })},
  };
  return commands;
}

bool IsBusy(uint16_t command) {
  auto it = BusyFlags().find(command);
  return it != BusyFlags().end() && it->second != 0;
}

// Any nonzero flag counts as busy. This is a plain switch and not a counter: two calls with true
// are undone by one with false.
void SetBusy(uint16_t command, bool busy) {
  auto it = BusyFlags().find(command);
  if (it != BusyFlags().end()) it->second = busy ? 1 : 0;
}

void ClearBusyFlags() {
  for (auto& [c, f] : BusyFlags()) f = 0;
}

// Both "C:\MSG" and "C:\MSG\" give "C:\MSG\MSGTXT.BBS", and a trailing forward slash is kept as
// the separator. An empty path gives "\MSGTXT.BBS", which is the root and not the current
// directory.
std::string MessageBaseTextFile(const std::string& path) {
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) return path + "MSGTXT.BBS";
  return path + "\\MSGTXT.BBS";
}

namespace detail {
ResourceHolder::ResourceHolder() { OpenResources(kResourceFileName); }
ResourceHolder::~ResourceHolder() { CloseResources(); }
}  // namespace detail

// Init is called in this body and not left to a base constructor, where virtual calls would not
// yet reach this class's overrides. ResourceHolder is the first base, so Str already works when
// the menu and status line are built.
TManagerApp::TManagerApp(term::Terminal& terminal)
    : TFrameApp(terminal, FrameHelp{kHelpFileName, cmHelp}, ManagerCommands()) {
  // The memory manager's heap limit of the DOS original has no counterpart here.
  Init();
  // The stream types of the views the desktop file can hold.
  RegisterFrameTypes();
  RegisterMenuEditorTypes();
  StartFrame();
  // The flags are static and would otherwise carry over from an earlier application object in the
  // same process.
  ClearBusyFlags();
  ShowAboutAtStart = 1;
  HelpAllowed = 1;
  HelpInUse = 0;
}

// The bar takes the top row of the given rectangle. In menu texts the characters between tildes
// are highlighted and give the shortcut letter. An item's last context is the help for the item
// itself while it is highlighted, separate from the context in the command table, which belongs to
// what the command opens.
TMenuBar* TManagerApp::InitMenuBar(TRect r) {
  r.b.y = r.a.y + 1;
  return new TMenuBar(
      r, NewMenu({
             SubMenu("~\xF0~", hcSystemMenu, {MenuItem(Str(res::MenuAbout), cmAbout, kbNoKey, hcAbout)}, kbAltSpace),
             SubMenu(Str(res::MenuConfiguration), hcConfigMenu,
                     {MenuItem(Str(res::MenuDoorConfiguration), cmConfiguration, kbNoKey, hcConfigMenu),
                      MenuItem(Str(res::MenuViewLog), cmViewLog, kbNoKey, hcConfigMenu)}),
             SubMenu(Str(res::MenuDoor), hcNoContext,
                     {MenuItem(Str(res::MenuDoorLayout), cmDoorLayout, kbNoKey, hcDoorMenu),
                      MenuItem(Str(res::MenuMenuEditor), cmMenuEditor, kbNoKey, hcDoorMenu),
                      MenuItem(Str(res::MenuStatistics), cmStatistics, kbNoKey, hcDoorMenu), MenuLine(),
                      MenuItem(Str(res::MenuDosShell), cmDosShell, kbNoKey, hcDosShell),
                      MenuItem(Str(res::MenuExit), cmQuit, AltCode('X'), hcExit, "Alt-X")}),
             SubMenu(Str(res::MenuArticles), hcNoContext,
                     {MenuItem(Str(res::MenuImport), cmImport, kbNoKey, hcArticleMenu),
                      MenuItem(Str(res::MenuList), cmArticleLists, kbNoKey, hcArticleMenu)}),
             SubMenu(Str(res::MenuOptions), hcOptionsMenu,
                     {MenuItem(Str(res::MenuMouse), cmMouse, kbNoKey, hcMouseItem),
                      MenuItem(Str(res::MenuColors), cmColors, kbNoKey, hcColorsItem),
                      MenuItem(Str(res::MenuSound), cmSound, kbNoKey, hcSoundItem), MenuLine(),
                      MenuItem(Str(res::MenuSaveDesktop), cmSaveDesktop, kbNoKey, hcSaveDesktop),
                      MenuItem(Str(res::MenuRetrieveDesktop), cmRetrieveDesktop, kbNoKey, hcRetrieveDesktop)}),
         }));
}

// The line takes the bottom row of the given rectangle.
TStatusLine* TManagerApp::InitStatusLine(TRect r) {
  r.a.y = r.b.y - 1;
  // Items with an empty text are not drawn, but their keys still send their commands. They are
  // appended to both sets below, so these keys work whichever set is in force.
  const std::vector<TStatusItem> hidden = {{"", kbF10, cmMenu},
                                           {"", kbCtrlF5, cmResize},
                                           // The framework's keys to go round the windows on the desktop.
                                           {"", kbF6, cmNext},
                                           {"", kbShiftF6, cmPrev}};
  auto with = [&](std::vector<TStatusItem> items) {
    items.insert(items.end(), hidden.begin(), hidden.end());
    return items;
  };
  // The first set whose range holds the current help context is used. The log viewer's range must
  // therefore stand before 0 to 0xFFFF, which matches every context and would hide it.
  return new TStatusLine(r, {// The log viewer in front: its keys to find text.
                             {hcLogViewer, hcLogViewer,
                              with({{Str(res::StatusHelp), kbF1, cmHelp},
                                    {Str(res::StatusFind), CtrlCode('F'), cmLogFind},
                                    {Str(res::StatusFindNext), kbF3, cmLogFindNext},
                                    {Str(res::StatusFindPrevious), kbShiftF3, cmLogFindPrevious},
                                    {Str(res::StatusClose), kbAltF3, cmClose},
                                    {"", AltCode('X'), cmQuit},
                                    {"", kbF5, cmZoom}})},
                             {0, 0xFFFF,
                              with({{Str(res::StatusExit), AltCode('X'), cmQuit},
                                    {Str(res::StatusHelp), kbF1, cmHelp},
                                    {Str(res::StatusClose), kbAltF3, cmClose},
                                    {Str(res::StatusZoom), kbF5, cmZoom}})}});
}

void TManagerApp::OutOfMemory() { ErrorMessage(res::OutOfMemoryText); }

bool TManagerApp::FirstBoxDue() const { return ShowAboutAtStart != 0; }

// The switch is cleared before the box runs: the box has its own event loop, and FirstBoxDue must
// already answer false while it is open.
void TManagerApp::ShowFirstBox() {
  ShowAboutAtStart = 0;
  ShowAboutBox();
}

bool TManagerApp::MayShowHelp() const { return !HelpInUse && HelpAllowed; }

// Must be told of both opening and closing; while the flag stays set, MayShowHelp refuses further
// help.
void TManagerApp::HelpShown(bool open) { HelpInUse = open ? 1 : 0; }

std::string TManagerApp::HelpMissingText() const { return Str(res::CannotOpenText); }

bool TManagerApp::CommandBusy(uint16_t command) const { return IsBusy(command); }

// Only a lack of memory is caught, and only while the factory runs; other exceptions pass to the
// caller. A null dialog goes on to the other overload, which ignores it.
void TManagerApp::RunDialog(const CommandDialogFactory& factory, uint16_t helpCtx) {
  TDialog* dialog = nullptr;
  try {
    dialog = factory();
  } catch (const std::bad_alloc&) {
    OutOfMemory();
    return;
  }
  RunDialog(dialog, helpCtx);
}

// Takes ownership of the dialog. The given context replaces any that the dialog's constructor set,
// and it is in place before validation and the modal run.
void TManagerApp::RunDialog(TDialog* dialog, uint16_t helpCtx) {
  if (!dialog) return;
  dialog->helpCtx = helpCtx;
  if (TView* v = ValidView(dialog)) {
    deskTop->ExecView(v);
    delete v;
    RaiseDeferredError();  // what the dialog's destructor could not let through
  }
}

// Stops at the first missing file, so the sysop sees one message at a time. The order matters: the
// message base path comes from the configuration, so KADE.CFG is looked for before that path is
// used.
bool TManagerApp::StatisticsPrerequisites() {
  if (!FileFound("KADE.CTL")) {
    ErrorMessage(res::NoControlFileText);
    return false;
  }
  if (!FileFound("KADE.CFG")) {
    ErrorMessage(res::NoConfigText);
    return false;
  }
  if (!FileFound(MessageBaseTextFile(TheConfig().messageBasePath))) {
    ErrorMessage(res::NoMessageBaseText);
    return false;
  }
  return true;
}

}  // namespace kade
