// The menu editor: the dialog in which the sysop lays out the door's menus in KADE.CTL.
//
// The main editor shows the main menu (its name and ten entries of a screen name and a
// key) beside the firm's texts and the BBS name; its Submenu button opens the submenu
// editor with the four submenus side by side. Both work on TheControl(): the main editor
// loads KADE.CTL when it is built, stores what the sysop typed into the record on OK and
// checks the whole menu tree before it lets OK end the dialog; when it is destroyed after
// a confirmed run it asks whether to save, and Yes writes KADE.CTL. Cancel, Esc and the
// close icon write nothing and ask nothing.
//
// The rules themselves (what a name or key may hold, the tree check, the transfer block)
// are in door/menutree.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "door/menutree.h"
#include "resources/kadehlp_contexts.h"
#include "tv/dialogs.h"
#include "tv/inputline.h"

namespace kade {

// Stream types of the editor's views. The dialog itself is never stored (it is modal, so
// never on the desktop when the desktop is saved); its number is kept for the layout.
inline constexpr uint16_t kEditorBackgroundType = 6014;
inline constexpr uint16_t kMenuEditorDialogType = 6015;
inline constexpr uint16_t kScreenNameLineType = 6016;
inline constexpr uint16_t kEntryKeyLineType = 6017;

// The command of the main editor's Submenu button.
inline constexpr uint16_t cmSubmenuEditor = 9999;

// A blank view behind the editor's fields that can take the focus: the editor opens with
// no field selected.
class EditorBackground : public tv::TView {
 public:
  explicit EditorBackground(const tv::TRect& bounds);
  explicit EditorBackground(tv::TStream& s);
  void Store(tv::TStream& s) const;
};

// A menu or screen name field. Its check, run when its dialog is confirmed (not on Cancel
// and not for the plain validity query), trims the text in place and refuses what
// CheckScreenName refuses: the field gets the focus and the message is shown.
class ScreenNameLine : public tv::TInputLine {
 public:
  using tv::TInputLine::TInputLine;
  bool Valid(uint16_t command) override;
};

// A key field of one character, checked the same way with CheckEntryKey; an empty field
// becomes a space. A character typed into the full field replaces the one it holds (an
// entry without key holds a space, so the field looks empty), wherever the caret stands.
class EntryKeyLine : public tv::TInputLine {
 public:
  using tv::TInputLine::TInputLine;
  void HandleEvent(tv::TEvent& event) override;
  bool Valid(uint16_t command) override;
};

// The input lines of one menu column, for moving the focus to a refused field.
struct MenuColumnViews {
  ScreenNameLine* name = nullptr;
  std::array<ScreenNameLine*, kControlMenuEntries> screens{};
  std::array<EntryKeyLine*, kControlMenuEntries> keys{};
};

// Inserts a menu column with its upper-left corner at (x, y) into `dialog`: the name field
// with its label `title`, the ten rows of a screen field and a key field, and the box of
// static texts around them. Its data is one MenuColumnData.
MenuColumnViews InsertMenuColumn(tv::TGroup& dialog, int x, int y, std::string_view title);

class MenuEditorDialog : public tv::TDialog {
 public:
  // Sets the busy flag of cmMenuEditor and SaveWanted, loads KADE.CTL into TheControl()
  // and builds the dialog with the main menu's data.
  MenuEditorDialog();
  // After a modal run that was not cancelled (SaveWanted still set) asks "Save
  // Roriroz-Data ?"; Yes saves KADE.CTL. Clears the busy flag. A run-time error of the
  // save is thrown again by the frame (RaiseDeferredError), since a destructor cannot let
  // it through.
  ~MenuEditorDialog() override;
  uint16_t Execute() override;

  // OK stores the main menu into TheControl() (signal 10), Cancel clears SaveWanted
  // (signal 11), the Submenu button runs the submenu editor.
  void HandleEvent(tv::TEvent& event) override;
  // The whole-tree check (CheckMenuTree) on TheControl(), then the fields' own checks.
  // A refusal shows its message and moves the focus to the field concerned; for a
  // submenu, to the Submenu button, and the submenu editor then opens on that field.
  bool Valid(uint16_t command) override;

  bool SaveWanted = true;
  MenuColumnViews mainColumn;
  tv::TButton* submenuButton = nullptr;

 private:
  bool ended_ = false;              // the modal run came to its end
  MenuTreeProblem submenuProblem_;  // the refusal the next submenu editor opens on
};

// The submenu editor: the four submenus in a modal dialog of their own (sweep signal on
// opening). OK stores them into menus 2 to 5 of TheControl() (signal 10); Cancel changes
// nothing (signal 11). The file is written only by the main editor's save. It opens with
// no field selected, or on the field of `focusOn` when that names a submenu (menus 2 to 5).
void RunSubmenuEditor(const MenuTreeProblem& focusOn = {});

// Registers the stream types of the background and the two fields, loaded and stored as
// their base views are (once).
void RegisterMenuEditorTypes();

}  // namespace kade
