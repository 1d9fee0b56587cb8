#include "manager/menueditor.h"

#include <string>

#include "common/utils.h"
#include "door/config.h"
#include "door/controlfile.h"
#include "manager/app_commands.h"
#include "manager/resources.h"
#include "platform/runtime/runtime.h"
#include "tv/app.h"
#include "tv/msgbox.h"
#include "tv/viewstream.h"

namespace kade {

using namespace kade::tv;

namespace {

constexpr std::string_view kSubmenuTitle = "Roriroz: SubMenu-Editor";
constexpr std::string_view kSaveQuestion = "Save Roriroz-Data ?";
constexpr int kColumnTop = 2;
constexpr int kSubmenus = kControlMenus - 1;
constexpr const char* kSubmenuTitles[kSubmenus] = {"Submenu1", "Submenu2", "Submenu3", "Submenu4"};

// The row numbers beside the entry rows: a two-column text wraps into 01 to 10.
constexpr std::string_view kRowNumbers = "01020304050607080910";

// Box characters of code page 437.
constexpr char kVertical = '\xB3', kHorizontal = '\xC4';
constexpr char kTopLeft = '\xDA', kTopRight = '\xBF', kTeeLeft = '\xC3', kTeeRight = '\xB4';
constexpr char kBottomLeft = '\xC0', kBottomRight = '\xD9';

std::string BoxLine(char left, char right) { return left + std::string(14, kHorizontal) + right; }

// A refused field: it gets the focus, then the message is shown.
bool Refuse(TView* field, uint16_t message) {
  if (field) field->Select();
  MessageBox(Str(message), mfError | mfOKButton);
  return false;
}

// The checks of the fields run only when their dialog is confirmed.
bool ChecksRunFor(uint16_t command) { return command != cmCancel && command != cmValid; }

// Shows the text the check left in the field (trimmed, or the key's one character).
void PutBack(TInputLine& line, const std::string& text) {
  if (line.data != text) line.SetText(text);
}

void InsertRowNumbers(TGroup& dialog, int x) {
  dialog.Insert(new TStaticText(TRect(x, 6, x + 2, 16), std::string(kRowNumbers)));
}

void InsertBackground(TGroup& dialog) { dialog.Insert(new EditorBackground(TRect(1, 1, 73, 19))); }

}  // namespace

// ---- Views ----------------------------------------------------------------------------------

EditorBackground::EditorBackground(const TRect& bounds) : TView(bounds) { options |= ofSelectable; }

EditorBackground::EditorBackground(TStream& s) : TView(TRect()) { ApplyViewData(*this, LoadViewData(s)); }

void EditorBackground::Store(TStream& s) const { StoreViewData(s, *this); }

namespace {

// The check of a name or key field: the text the check leaves is shown; a refusal
// focuses the field and shows its message.
bool FieldPasses(TInputLine& line, uint16_t command, uint16_t (*check)(std::string&)) {
  if (!ChecksRunFor(command)) return true;
  std::string text = line.data;
  const uint16_t message = check(text);
  PutBack(line, text);
  return message == 0 || Refuse(&line, message);
}

}  // namespace

bool ScreenNameLine::Valid(uint16_t command) {
  return FieldPasses(*this, command, CheckScreenName) && TInputLine::Valid(command);
}

void EntryKeyLine::HandleEvent(TEvent& event) {
  const bool typed = event.what == evKeyDown && event.keyDown.charCode >= 0x20 &&
                     !(event.keyDown.shift & (kbAltShift | kbCtrlShift)) &&
                     (event.keyDown.keyCode & 0xFF) == event.keyDown.charCode;
  if (typed && static_cast<int>(data.size()) >= maxLen && !HasSelection()) SelectAll(true);
  TInputLine::HandleEvent(event);
}

bool EntryKeyLine::Valid(uint16_t command) {
  return FieldPasses(*this, command, CheckEntryKey) && TInputLine::Valid(command);
}

MenuColumnViews InsertMenuColumn(TGroup& dialog, int x, int y, std::string_view title) {
  MenuColumnViews v;
  v.name = new ScreenNameLine(TRect(x, y + 1, x + 10, y + 2), static_cast<int>(kMenuNameLength));
  dialog.Insert(v.name);
  dialog.Insert(new TLabel(TRect(x, y, x + 10, y + 1), std::string(title), v.name));
  for (int i = 0; i < kControlMenuEntries; ++i) {
    const int r = y + 4 + i;
    const auto k = static_cast<std::size_t>(i);
    v.screens[k] = new ScreenNameLine(TRect(x, r, x + 10, r + 1), static_cast<int>(kScreenNameLength));
    dialog.Insert(v.screens[k]);
    v.keys[k] = new EntryKeyLine(TRect(x + 11, r, x + 14, r + 1), 1);
    dialog.Insert(v.keys[k]);
  }
  dialog.Insert(new TStaticText(TRect(x - 1, y - 1, x, y + 15), std::string(15, kVertical)));
  dialog.Insert(new TStaticText(TRect(x + 14, y - 1, x + 15, y + 15), std::string(15, kVertical)));
  dialog.Insert(new TStaticText(TRect(x, y + 3, x + 14, y + 4), "  Screen   Key"));
  dialog.Insert(new TStaticText(TRect(x - 1, y - 1, x + 15, y), BoxLine(kTopLeft, kTopRight)));
  dialog.Insert(new TStaticText(TRect(x - 1, y + 2, x + 15, y + 3), BoxLine(kTeeLeft, kTeeRight)));
  dialog.Insert(new TStaticText(TRect(x - 1, y + 14, x + 15, y + 15), BoxLine(kBottomLeft, kBottomRight)));
  return v;
}

// ---- The main editor ----------------------------------------------------------------------

namespace {

// The field of a column that a refusal of the whole-tree check concerns.
TView* FieldOf(const MenuColumnViews& column, const MenuTreeProblem& problem) {
  if (problem.part == MenuTreeProblem::kMenuName || problem.entry < 1) return column.name;
  const auto e = static_cast<std::size_t>(problem.entry - 1);
  return problem.part == MenuTreeProblem::kScreenName ? static_cast<TView*>(column.screens[e])
                                                      : static_cast<TView*>(column.keys[e]);
}

// Sets the busy flag and loads the control file before the dialog is built; should the
// load fail, the flag is cleared again on the way out.
struct OpeningSteps {
  OpeningSteps() {
    SetBusy(cmMenuEditor, true);
    try {
      LoadControlFile();
    } catch (...) {
      SetBusy(cmMenuEditor, false);
      throw;
    }
  }
};

}  // namespace

// The opening steps run before the dialog base is built.
MenuEditorDialog::MenuEditorDialog() : TDialog((OpeningSteps(), TRect(3, 1, 77, 21)), Str(res::MenuEditorTitle)) {
  InsertBackground(*this);
  InsertRowNumbers(*this, 3);
  InsertRowNumbers(*this, 21);
  mainColumn = InsertMenuColumn(*this, 6, kColumnTop, "Mainmenu");
  const ControlRecord& control = TheControl();
  Insert(new TStaticText(TRect(30, 6, 70, 7), control.FirmName()));
  Insert(new TStaticText(TRect(30, 7, 70, 8), control.FirmManager()));
  Insert(new TStaticText(TRect(30, 8, 70, 9), TheConfig().bbsName));
  submenuButton = new TButton(TRect(21, 17, 32, 19), "~S~ubmenu", cmSubmenuEditor, bfNormal);
  Insert(submenuButton);
  Insert(new TButton(TRect(37, 17, 47, 19), "Cancel", cmCancel, bfDefault));
  Insert(new TButton(TRect(50, 17, 60, 19), "~O~K", cmOK, bfNormal));
  MenuColumnData data = FillMenuColumnData(control, 1);
  SetData(&data);
  SelectNext(false);
}

MenuEditorDialog::~MenuEditorDialog() {
  // Only a run that ended and was taken off the screen asks; a dialog destroyed with the
  // desktop (the program ending by an error or a signal while it was open) does not.
  if (SaveWanted && ended_ && !owner) {
    try {
      if (MessageBox(kSaveQuestion, mfConfirmation | mfYesButton | mfNoButton) == cmYes) SaveControlFile();
    } catch (...) {
      DeferError(std::current_exception());
    }
  }
  SetBusy(cmMenuEditor, false);
}

uint16_t MenuEditorDialog::Execute() {
  const uint16_t result = TDialog::Execute();
  ended_ = true;
  return result;
}

void MenuEditorDialog::HandleEvent(TEvent& event) {
  if (event.what == evCommand) {
    switch (event.message.command) {
      case cmOK: {
        MenuColumnData data;
        GetData(&data);
        StoreMenuColumnData(TheControl(), 1, data);
        Beep(kBeepOk);
        break;
      }
      case cmCancel:
        SaveWanted = false;
        Beep(kBeepCancel);
        break;
      case cmSubmenuEditor:
        RunSubmenuEditor(submenuProblem_);
        submenuProblem_ = {};
        ClearEvent(event);
        break;
      default:
        break;
    }
  }
  TDialog::HandleEvent(event);
}

bool MenuEditorDialog::Valid(uint16_t command) {
  if (ChecksRunFor(command)) {
    submenuProblem_ = {};
    if (MenuTreeProblem p = CheckMenuTree(TheControl())) {
      // A submenu's field is in the submenu editor: the Submenu button gets the focus, and
      // the submenu editor opens next on that field.
      if (p.menu != 1) submenuProblem_ = p;
      return Refuse(p.menu == 1 ? FieldOf(mainColumn, p) : submenuButton, p.message);
    }
  }
  return TDialog::Valid(command);
}

// ---- The submenu editor -------------------------------------------------------------------

void RunSubmenuEditor(const MenuTreeProblem& focusOn) {
  Beep(AlertKind);
  auto* d = new TDialog(TRect(3, 1, 77, 21), std::string(kSubmenuTitle));
  d->options |= ofCentered;
  d->helpCtx = hcMenuEditor;
  InsertBackground(*d);
  InsertRowNumbers(*d, 3);
  InsertRowNumbers(*d, 69);
  std::array<MenuColumnViews, kSubmenus> columns;
  for (int n = 0; n < kSubmenus; ++n)
    columns[static_cast<std::size_t>(n)] = InsertMenuColumn(*d, 6 + 16 * n, kColumnTop, kSubmenuTitles[n]);
  d->Insert(new TButton(TRect(26, 17, 36, 19), "Cancel", cmCancel, bfDefault));
  d->Insert(new TButton(TRect(41, 17, 51, 19), "~O~K", cmOK, bfNormal));
  std::array<MenuColumnData, kSubmenus> data;
  for (int n = 0; n < kSubmenus; ++n) data[static_cast<std::size_t>(n)] = FillMenuColumnData(TheControl(), n + 2);
  d->SetData(&data);
  d->SelectNext(false);
  if (focusOn.menu >= 2 && focusOn.menu <= kControlMenus)
    FieldOf(columns[static_cast<std::size_t>(focusOn.menu - 2)], focusOn)->Select();

  if (TView* v = TProgram::application->ValidView(d)) {
    if (TProgram::deskTop->ExecView(v) == cmCancel) {
      Beep(kBeepCancel);
    } else {
      v->GetData(&data);
      for (int n = 0; n < kSubmenus; ++n) StoreMenuColumnData(TheControl(), n + 2, data[static_cast<std::size_t>(n)]);
      Beep(kBeepOk);
    }
    delete v;
  }
}

void RegisterMenuEditorTypes() {
  if (!IsTypeRegistered(kEditorBackgroundType))
    RegisterType<EditorBackground>(kEditorBackgroundType, "EditorBackground");
  if (!IsTypeRegistered(kScreenNameLineType)) RegisterType<ScreenNameLine>(kScreenNameLineType, "ScreenNameLine");
  if (!IsTypeRegistered(kEntryKeyLineType)) RegisterType<EntryKeyLine>(kEntryKeyLineType, "EntryKeyLine");
}

}  // namespace kade
