#include "manager/app.h"

#include <map>
#include <new>

#include "common/utils.h"
#include "manager/about.h"
#include "manager/command_dialogs.h"
#include "door/config.h"
#include "manager/frame_commands.h"
#include "manager/menueditor.h"
#include "manager/resources.h"
#include "platform/runtime/runtime.h"
#include "tv/msgbox.h"

namespace kade {

using namespace kade::tv;

uint8_t HelpAllowed = 1;
uint8_t ShowAboutAtStart = 0;  // set by the constructor, after the framework has started
uint8_t HelpInUse = 0;

namespace {

// The commands with a busy flag and the help context their dialog gets.
struct DialogCommand {
  uint16_t command;
  uint16_t helpCtx;
};
constexpr DialogCommand kDialogCommands[] = {
    {cmViewLog, 4},     {cmMenuEditor, 8},    {cmStatistics, 9},    {cmImport, 15},
    {cmArticleLists, 16}, {cmDoorLayout, 7}, {cmConfiguration, 10},
};

std::map<uint16_t, uint8_t>& BusyFlags() {
  static std::map<uint16_t, uint8_t> flags = [] {
    std::map<uint16_t, uint8_t> m;
    for (const auto& d : kDialogCommands) m[d.command] = 0;
    return m;
  }();
  return flags;
}

std::map<uint16_t, CommandDialogFactory>& Factories() {
  static std::map<uint16_t, CommandDialogFactory> f;
  return f;
}

void ErrorMessage(uint16_t key) { MessageBox(Str(key), mfError | mfOKButton); }

}  // namespace

bool IsBusy(uint16_t command) {
  auto it = BusyFlags().find(command);
  return it != BusyFlags().end() && it->second != 0;
}

void SetBusy(uint16_t command, bool busy) {
  auto it = BusyFlags().find(command);
  if (it != BusyFlags().end()) it->second = busy ? 1 : 0;
}

void ClearBusyFlags() {
  for (auto& [c, f] : BusyFlags()) f = 0;
}

void SetCommandDialog(uint16_t command, CommandDialogFactory factory) {
  if (factory) Factories()[command] = std::move(factory);
  else Factories().erase(command);
}

std::string MessageBaseTextFile(const std::string& path) {
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) return path + "MSGTXT.BBS";
  return path + "\\MSGTXT.BBS";
}

namespace detail {
ResourceHolder::ResourceHolder() { OpenResources(kResourceFileName); }
ResourceHolder::~ResourceHolder() { CloseResources(); }
}  // namespace detail

std::array<TPalette, 3>& TManagerApp::Palettes() {
  static std::array<TPalette, 3> p = [] {
    std::array<TPalette, 3> r;
    for (AppPalette m : {apColor, apBlackWhite, apMonochrome})
      r[static_cast<size_t>(m)] = StandardAppPalette(m) + HelpPaletteEntries(m);
    return r;
  }();
  return p;
}

TManagerApp::TManagerApp(term::Terminal& terminal) : TApplication(terminal) {
  // The memory manager's heap limit of the DOS original has no counterpart here.
  Init();
  // The stream types of the views the desktop file can hold.
  RegisterFrameTypes();
  RegisterMenuEditorTypes();
  TGadgets gadgets = InsertGadgets(*this);
  clock = gadgets.clock;
  heap = gadgets.heap;
  // Every message box of the program ends with the signal of its answer.
  SetMessageBoxSignal([](uint16_t kind) { Beep(kind); });
  SoundOn = 1;
  ClearBusyFlags();
  ShowAboutAtStart = 1;
  HelpAllowed = 1;
  HelpInUse = 0;
  RegisterCommandDialogs();
}

TManagerApp::~TManagerApp() { SetMessageBoxSignal(nullptr); }

TMenuBar* TManagerApp::InitMenuBar(TRect r) {
  r.b.y = r.a.y + 1;
  return new TMenuBar(
      r, NewMenu({
             SubMenu("~\xF0~", 1, {MenuItem(Str(1301), cmAbout, kbNoKey, 2)}, kbAltSpace),
             SubMenu(Str(1303), 5,
                     {MenuItem(Str(1304), cmConfiguration, kbNoKey, 5),
                      MenuItem(Str(1305), cmViewLog, kbNoKey, 5)}),
             SubMenu(Str(1306), 0,
                     {MenuItem(Str(1320), cmDoorLayout, kbNoKey, 6), MenuItem(Str(1307), cmMenuEditor, kbNoKey, 6),
                      MenuItem(Str(1308), cmStatistics, kbNoKey, 6), MenuLine(),
                      MenuItem(Str(1309), cmDosShell, kbNoKey, 11),
                      MenuItem(Str(1310), cmQuit, AltCode('X'), 12, "Alt-X")}),
             SubMenu(Str(1317), 0,
                     {MenuItem(Str(1318), cmImport, kbNoKey, 14), MenuItem(Str(1319), cmArticleLists, kbNoKey, 14)}),
             SubMenu(Str(1311), 13,
                     {MenuItem(Str(1312), cmMouse, kbNoKey, 17), MenuItem(Str(1313), cmColors, kbNoKey, 18),
                      MenuItem(Str(1314), cmSound, kbNoKey, 19), MenuLine(),
                      MenuItem(Str(1315), cmSaveDesktop, kbNoKey, 20),
                      MenuItem(Str(1316), cmRetrieveDesktop, kbNoKey, 21)}),
         }));
}

TStatusLine* TManagerApp::InitStatusLine(TRect r) {
  r.a.y = r.b.y - 1;
  return new TStatusLine(r, {{0, 0xFFFF,
                              {{Str(1201), AltCode('X'), cmQuit},
                               {Str(1202), kbF1, cmHelp},
                               {Str(1203), kbAltF3, cmClose},
                               {Str(1204), kbF5, cmZoom},
                               {"", kbF10, cmMenu},
                               {"", kbCtrlF5, cmResize},
                               // The framework's keys to go round the windows on the desktop.
                               {"", kbF6, cmNext},
                               {"", kbShiftF6, cmPrev}}}});
}

const TPalette& TManagerApp::GetPalette() const { return Palettes()[static_cast<size_t>(appPalette)]; }

void TManagerApp::OutOfMemory() { ErrorMessage(12); }

void TManagerApp::FilterEvent(TEvent& event) { leftButtonOnly_.Filter(event); }

void TManagerApp::GetEvent(TEvent& event) {
  if (ShowAboutAtStart) {
    // The first event comes at once, so the about box is up before any key.
    event = TEvent{};
    return;
  }
  TApplication::GetEvent(event);
  HandleHelpRequest(event);
}

void TManagerApp::Idle() {
  TApplication::Idle();
  if (clock) clock->Update();
  if (heap) heap->Update();
}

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

void TManagerApp::RunDialog(TDialog* dialog, uint16_t helpCtx) {
  if (!dialog) return;
  dialog->helpCtx = helpCtx;
  if (TView* v = ValidView(dialog)) {
    deskTop->ExecView(v);
    delete v;
    RaiseDeferredError();  // what the dialog's destructor could not let through
  }
}

bool TManagerApp::StatisticsPrerequisites() {
  if (!FileFound("KADE.CTL")) {
    ErrorMessage(3);
    return false;
  }
  if (!FileFound("KADE.CFG")) {
    ErrorMessage(1);
    return false;
  }
  if (!FileFound(MessageBaseTextFile(TheConfig().messageBasePath))) {
    ErrorMessage(1501);
    return false;
  }
  return true;
}

void TManagerApp::HandleEvent(TEvent& event) {
  if (ShowAboutAtStart) {
    ShowAboutAtStart = 0;
    ShowAboutBox();
    ClearEvent(event);
    return;
  }
  TApplication::HandleEvent(event);
  if (event.what != evCommand) return;
  const uint16_t command = event.message.command;
  switch (command) {
    case cmAbout:
      ShowAboutBox();
      ClearEvent(event);
      return;
    case cmSound:
      RunSoundDialog();
      ClearEvent(event);
      return;
    default:
      break;
  }
  // Colours, mouse, log viewer (with its busy flag) and the desktop file.
  if (HandleFrameCommand(command)) {
    ClearEvent(event);
    return;
  }
  for (const auto& d : kDialogCommands) {
    if (d.command != command) continue;
    if (IsBusy(command)) {
      ClearEvent(event);
      return;
    }
    if (command == cmStatistics && !StatisticsPrerequisites()) {
      ClearEvent(event);
      return;
    }
    auto f = Factories().find(command);
    if (f != Factories().end()) {
      RunDialog(f->second, d.helpCtx);
      ClearEvent(event);
    }
    return;
  }
  auto f = Factories().find(command);
  if (f != Factories().end()) {
    RunDialog(f->second, 0);
    ClearEvent(event);
  }
}

}  // namespace kade
