// Menu bar, drop-down menus and the status line.
//
// Menus are built from items; an item whose text is empty is dropped when the menu is
// built (so a missing resource string removes its item), separators at the edges or in a
// row are dropped with it. The bar opens with F10 (the status line turns it into cmMenu),
// with Alt and a title's hot key, or with the mouse; inside, the arrows, Home and End,
// Enter, Esc, the items' hot keys and the mouse work. Shortcut keys of items (shown at
// the right, such as "Alt-X") send their command from anywhere. While a menu is open the
// application's help context is that of the highlighted item.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tv/views.h"

namespace kade::tv {

struct TMenu;

struct TMenuItem {
  std::string name;  // empty with separator false: dropped
  uint16_t command = 0;
  uint16_t keyCode = 0;  // shortcut
  uint16_t helpCtx = hcNoContext;
  std::string param;  // the shortcut's text
  std::shared_ptr<TMenu> subMenu;
  bool separator = false;
  bool disabled = false;
};

struct TMenu {
  std::vector<TMenuItem> items;
  int deflt = 0;
};

TMenuItem MenuItem(std::string name, uint16_t command, uint16_t keyCode = kbNoKey, uint16_t helpCtx = hcNoContext,
                   std::string param = {});
TMenuItem SubMenu(std::string name, uint16_t helpCtx, std::vector<TMenuItem> items, uint16_t keyCode = kbNoKey);
TMenuItem MenuLine();
// Drops the empty items and the separators that separate nothing.
std::shared_ptr<TMenu> NewMenu(std::vector<TMenuItem> items);

class TMenuBox;

class TMenuView : public TView {
 public:
  TMenuView(const TRect& bounds, std::shared_ptr<TMenu> menu);
  const TPalette& GetPalette() const override;
  // The item with a shortcut key, anywhere in the tree, or nullptr.
  const TMenuItem* HotKeyItem(uint16_t keyCode) const;
  // The item whose hot key is ch (upper case), or -1.
  int FindItem(char ch) const;
  virtual TRect GetItemRect(int index) const = 0;
  int ItemAt(TPoint local) const;
  bool Selectable(int index) const;

  std::shared_ptr<TMenu> menu;
  int current = -1;  // the highlighted item, -1 for none
};

class TMenuBar : public TMenuView {
 public:
  TMenuBar(const TRect& bounds, std::shared_ptr<TMenu> menu);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TRect GetItemRect(int index) const override;
  // Runs the menu until an item is chosen or it is left; returns the command or 0.
  // openIndex: the title to start on; dropDown: open its menu at once.
  uint16_t Run(int openIndex, bool dropDown, TEvent* mouseDown);
};

class TMenuBox : public TMenuView {
 public:
  TMenuBox(const TRect& bounds, std::shared_ptr<TMenu> menu);
  void Draw() override;
  TRect GetItemRect(int index) const override;
  // The bounds a box for menu needs when it opens at (x, y) inside limits.
  static TRect BoundsFor(const TMenu& menu, int x, int y, TRect limits);
};

struct TStatusItem {
  std::string text;  // empty: a hidden key
  uint16_t keyCode = 0;
  uint16_t command = 0;
};

struct TStatusDef {
  uint16_t min = 0, max = 0xFFFF;
  std::vector<TStatusItem> items;
};

// The framework's standard hidden status keys: Alt-X quit, F10 menu, Alt-F3 close, F5 zoom,
// Ctrl-F5 resize, F6 and Shift-F6 next and previous window; a status definition appends
// them to its own items.
std::vector<TStatusItem> StdStatusKeys();

class TStatusLine : public TView {
 public:
  TStatusLine(const TRect& bounds, std::vector<TStatusDef> defs);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  const TPalette& GetPalette() const override;
  // Shows the items of the definition for the current help context.
  virtual void Update();
  const std::vector<TStatusItem>& Items() const;

  std::vector<TStatusDef> defs;

 private:
  void DrawSelect(int selected);
  int ItemAt(int x) const;
  size_t def_ = 0;
  bool haveDef_ = false;
};

}  // namespace kade::tv
