/*
 * Builds menu trees and runs the menu bar, its drop-down boxes and the status line. The bar turns
 * a mouse press, an Alt letter, a title key or cmMenu into a call of Run, which reads events
 * itself until a command is chosen or the menu is left; HandleEvent then posts the command. Run
 * keeps the open boxes in a stack, and each view's current is its highlighted item. While it runs
 * it publishes menuActive and menuHelpCtx in TProgram, from which the status line picks the items
 * to show. Shortcuts of closed menus become commands without entering Run.
 */
#include "platform/tv/menus.h"

#include <algorithm>
#include <cctype>

#include "platform/tv/app.h"

namespace kade::tv {

// ---- Building ----
TMenuItem MenuItem(std::string name, uint16_t command, uint16_t keyCode, uint16_t helpCtx, std::string param) {
  TMenuItem i;
  i.name = std::move(name);
  i.command = command;
  i.keyCode = keyCode;
  i.helpCtx = helpCtx;
  i.param = std::move(param);
  return i;
}

TMenuItem SubMenu(std::string name, uint16_t helpCtx, std::vector<TMenuItem> items, uint16_t keyCode) {
  TMenuItem i;
  i.name = std::move(name);
  i.helpCtx = helpCtx;
  // A submenu's key opens its title in the bar and runs no command. HotKeyItem passes over it, so
  // the bar and Run compare the title keys themselves.
  i.keyCode = keyCode;
  i.subMenu = NewMenu(std::move(items));
  return i;
}

TMenuItem MenuLine() {
  TMenuItem i;
  i.separator = true;
  return i;
}

// Takes the items over and tidies them: separators at the start, at the end or next to each other
// are dropped, and so are items without a name. Line, Open, line, line, unnamed, Exit, line
// becomes Open, line, Exit. A menu that is not empty therefore ends in a selectable item, which
// openSub in TMenuBar::Run relies on when it steps past separators.
std::shared_ptr<TMenu> NewMenu(std::vector<TMenuItem> items) {
  auto m = std::make_shared<TMenu>();
  for (auto& i : items) {
    if (i.separator) {
      // The test looks at what was kept, not at the input, so two separators around a dropped
      // unnamed item also shrink to one.
      if (m->items.empty() || m->items.back().separator) continue;
    } else if (i.name.empty()) {
      continue;
    }
    m->items.push_back(std::move(i));
  }
  while (!m->items.empty() && m->items.back().separator) m->items.pop_back();
  return m;
}

// ---- Common part ----
TMenuView::TMenuView(const TRect& bounds, std::shared_ptr<TMenu> aMenu) : TView(bounds), menu(std::move(aMenu)) {
  eventMask |= evBroadcast;
}

const TPalette& TMenuView::GetPalette() const {
  static const TPalette p = MakePalette({2, 3, 4, 5, 6, 7});
  return p;
}

// Searches the whole tree with a stack instead of recursion. A menu's own items are tested before
// those of its submenus, and the submenu pushed last is searched first: if the first and second
// titles both hold the key, the second one's item is found. The result may be a disabled item, so
// callers check ItemEnabled. It points into the menu and lasts only while the item lists stay
// unchanged.
const TMenuItem* TMenuView::HotKeyItem(uint16_t keyCode) const {
  if (!menu || keyCode == 0) return nullptr;
  std::vector<const TMenu*> todo{menu.get()};
  while (!todo.empty()) {
    const TMenu* m = todo.back();
    todo.pop_back();
    for (const auto& i : m->items) {
      if (i.subMenu) todo.push_back(i.subMenu.get());
      else if (!i.separator && i.keyCode == keyCode) return &i;
    }
  }
  return nullptr;
}

// Looks only at this menu's own level. A zero character is refused at once, so it can't match an
// item that has no hot key.
int TMenuView::FindItem(char ch) const {
  if (!menu || ch == 0) return -1;
  unsigned char u = static_cast<unsigned char>(ch);
  // ASCII letters are folded to upper case; bytes from 0x80 up are compared as they are.
  char c = static_cast<char>(u < 0x80 ? std::toupper(u) : u);
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const auto& it = menu->items[i];
    if (!it.separator && HotKey(it.name) == c) return static_cast<int>(i);
  }
  return -1;
}

int TMenuView::ItemAt(TPoint local) const {
  if (!menu) return -1;
  // Asks the view's own GetItemRect, so bar and box share this search. The index may be that of a
  // separator; callers that need a real item pass it through Selectable.
  for (size_t i = 0; i < menu->items.size(); ++i)
    if (GetItemRect(static_cast<int>(i)).Contains(local)) return static_cast<int>(i);
  return -1;
}

bool TMenuView::Selectable(int index) const {
  return menu && index >= 0 && index < static_cast<int>(menu->items.size()) &&
         !menu->items[static_cast<size_t>(index)].separator;
}

namespace {

bool ItemEnabled(const TMenuItem& i) {
  // An item with a submenu has no command to ask about, so only its own disabled flag counts.
  return !i.disabled && (i.subMenu || TView::CommandEnabled(i.command));
}

// Colours of the menu palette: normal, disabled, shortcut, selected, selected disabled,
// selected shortcut.
uint16_t ItemColor(const TView& v, bool enabled, bool selected) {
  // Each value packs two palette entries: the low byte for the text and the high byte for the
  // shortcut letter. 0x0604 is entry 4 with shortcut entry 6; a disabled item uses the same entry
  // in both bytes, so its shortcut doesn't stand out.
  if (selected) return enabled ? v.GetColor(0x0604) : v.GetColor(0x0505);
  return enabled ? v.GetColor(0x0301) : v.GetColor(0x0202);
}

}  // namespace

// ---- Bar ----
TMenuBar::TMenuBar(const TRect& bounds, std::shared_ptr<TMenu> aMenu) : TMenuView(bounds, std::move(aMenu)) {
  growMode = gfGrowHiX;
  options |= ofPreProcess;
}

TRect TMenuBar::GetItemRect(int index) const {
  // Titles start in column 1 and take their length plus a blank on each side. Two titles of length
  // 4 cover columns 1 to 6 and 7 to 12. An index outside the menu gives an empty rectangle.
  int x = 1;
  for (int i = 0; menu && i < static_cast<int>(menu->items.size()); ++i) {
    int l = CStrLen(menu->items[static_cast<size_t>(i)].name) + 2;
    if (i == index) return TRect(x, 0, x + l, 1);
    x += l;
  }
  return TRect(0, 0, 0, 0);
}

void TMenuBar::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uint8_t>(GetColor(1)), size.x);
  for (int i = 0; menu && i < static_cast<int>(menu->items.size()); ++i) {
    const auto& it = menu->items[static_cast<size_t>(i)];
    TRect r = GetItemRect(i);
    // A title that doesn't fit whole ends the drawing, so no title is shown cut off.
    if (r.b.x > size.x) break;
    uint16_t color = ItemColor(*this, ItemEnabled(it), i == current);
    b.MoveChar(r.a.x, ' ', static_cast<uint8_t>(color & 0xFF), r.b.x - r.a.x);
    b.MoveCStr(r.a.x + 1, it.name, color);
  }
  WriteLine(0, 0, size.x, 1, b);
}

void TMenuBar::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  uint16_t result = 0;
  bool ran = false;
  switch (event.what) {
    case evMouseDown:
      if (MouseInView(event.mouse.where)) {
        int i = ItemAt(MakeLocal(event.mouse.where));
        // A press on an empty part of the bar gives index -1: Run then highlights the first title
        // but drops no box.
        result = Run(i, i >= 0, &event);
        ran = true;
      }
      break;
    case evKeyDown: {
      char alt = AltChar(event.keyDown.keyCode);
      int i = alt ? FindItem(alt) : -1;
      // Title keys are tried only when no Alt letter matched. The extra test for a non-zero key
      // code keeps titles without a key from matching an event without one.
      for (size_t k = 0; i < 0 && menu && k < menu->items.size(); ++k)
        if (menu->items[k].subMenu && menu->items[k].keyCode == event.keyDown.keyCode && event.keyDown.keyCode)
          i = static_cast<int>(k);
      if (i >= 0) {
        result = Run(i, true, nullptr);
        ran = true;
      } else if (const TMenuItem* it = HotKeyItem(event.keyDown.keyCode)) {
        if (ItemEnabled(*it)) {
          // The key event is rewritten in place and so travels on as the command. With a disabled
          // item it stays a key event that other views may still use.
          event.what = evCommand;
          event.message.command = it->command;
          event.message.infoPtr = nullptr;
        }
      }
      break;
    }
    case evCommand:
      if (event.message.command == cmMenu) {
        // The clamp keeps the remembered title valid if the menu has become shorter since. Only
        // the title is highlighted here; Down or Enter opens its box.
        result = Run(menu && !menu->items.empty() ? std::clamp(menu->deflt, 0, static_cast<int>(menu->items.size()) - 1) : -1,
                     false, nullptr);
        ran = true;
      }
      break;
    default:
      break;
  }
  if (ran) {
    // The event that opened the menu is used up even when Run returns 0 because nothing was
    // chosen.
    ClearEvent(event);
    if (result != 0 && CommandEnabled(result)) {
      TEvent e;
      e.what = evCommand;
      e.message.command = result;
      PutEvent(e);
    }
  }
}

// Runs the menu as a modal loop and returns the chosen command, or 0. openIndex is the title to
// highlight first (-1 for the first one), dropDown opens its box at once, and mouseDown is the
// press that started it, which the loop handles as its first event. The boxes are created here and
// deleted through closeFrom, so leaving the loop must go through the closeFrom(0) after it.
uint16_t TMenuBar::Run(int openIndex, bool dropDown, TEvent* mouseDown) {
  TProgram* app = TProgram::application;
  std::vector<TMenuBox*> boxes;
  auto top = [&]() -> TMenuView* { return boxes.empty() ? static_cast<TMenuView*>(this) : boxes.back(); };
  // Closes the deepest boxes until k are left: closeFrom(0) leaves just the bar.
  auto closeFrom = [&](size_t k) {
    while (boxes.size() > k) {
      TMenuBox* b = boxes.back();
      boxes.pop_back();
      delete b;
    }
  };
  auto openSub = [&](TMenuView* m) {
    if (!m->Selectable(m->current)) return;
    const TMenuItem& it = m->menu->items[static_cast<size_t>(m->current)];
    if (!it.subMenu || it.subMenu->items.empty()) return;
    TRect ir = m->GetItemRect(m->current);
    TPoint g = m->MakeGlobal(ir.a);
    // A box hangs right below its title, while a nested one is set two columns right of and one
    // row below its item. An item at screen position 12, 2 opens its box at 14, 3, unless
    // BoundsFor has to shift it.
    TPoint at = m == this ? TPoint{g.x, g.y + 1} : TPoint{g.x + 2, g.y + 1};
    TRect limits = app ? app->GetExtent() : TRect(0, 0, 80, 25);
    auto* box = new TMenuBox(TMenuBox::BoundsFor(*it.subMenu, at.x, at.y, limits), it.subMenu);
    // Starts at the submenu's default, clamped to the list, and moves down past separators to the
    // first selectable item.
    int d = std::clamp(it.subMenu->deflt, 0, static_cast<int>(it.subMenu->items.size()) - 1);
    while (!box->Selectable(d) && d + 1 < static_cast<int>(it.subMenu->items.size())) ++d;
    box->current = d;
    if (app) app->Insert(box);
    boxes.push_back(box);
  };
  auto moveIn = [&](TMenuView* m, int delta) {
    int n = static_cast<int>(m->menu->items.size());
    if (n == 0) return;
    // With nothing highlighted, the start is chosen so that the first step lands on item 0 going
    // forward and on the last item going back. Adding n before the remainder keeps the index from
    // turning negative.
    int c = m->current < 0 ? (delta > 0 ? -1 : 0) : m->current;
    for (int k = 0; k < n; ++k) {
      c = (c + delta + n) % n;
      if (m->Selectable(c)) break;
    }
    m->current = c;
    m->DrawView();
  };
  auto updateHelp = [&] {
    uint16_t h = hcNoContext;
    // Walks from the front box back to the bar and takes the first highlighted item that has a
    // help context, so an item without one inherits that of the menu it was opened from.
    for (TMenuView* m = top();;) {
      if (m->Selectable(m->current)) {
        h = m->menu->items[static_cast<size_t>(m->current)].helpCtx;
        if (h != hcNoContext) break;
      }
      if (m == this) break;
      auto it = std::find(boxes.begin(), boxes.end(), m);
      m = it == boxes.begin() ? static_cast<TMenuView*>(this) : *(it - 1);
    }
    TProgram::menuHelpCtx = h;
  };

  TProgram::menuActive = true;
  current = openIndex >= 0 ? openIndex : (menu && !menu->items.empty() ? 0 : -1);
  DrawView();
  if (dropDown) openSub(this);

  uint16_t result = 0;
  bool done = false;
  // True while a mouse button is held. A menu opened from the keyboard ignores mere mouse movement
  // until a button is pressed.
  bool tracking = mouseDown != nullptr;
  TEvent e;
  bool first = mouseDown != nullptr;
  while (!done) {
    updateHelp();
    if (first) {
      e = *mouseDown;
      first = false;
    } else {
      GetEvent(e);
    }
    if (e.what & evMouse) {
      // Which menu is under the mouse: the front box first, the bar last.
      int level = -1;  // 0 the bar, k + 1 boxes[k]
      for (int k = static_cast<int>(boxes.size()) - 1; k >= 0 && level < 0; --k)
        if (boxes[static_cast<size_t>(k)]->MouseInView(e.mouse.where)) level = k + 1;
      if (level < 0 && MouseInView(e.mouse.where)) level = 0;
      if (e.what == evMouseDown) {
        if (level < 0) {
          // A press outside all menus closes them and is used up here; it isn't passed on to the
          // view below.
          done = true;
          continue;
        }
        tracking = true;
      }
      if (e.what == evMouseDown || ((e.what & (evMouseMove | evMouseAuto)) && tracking)) {
        if (level == 0) {
          int i = ItemAt(MakeLocal(e.mouse.where));
          // Moving within the open title changes nothing, which avoids rebuilding its box on each
          // mouse event. With no box open, the same title may drop its box again.
          if (i >= 0 && (i != current || boxes.empty())) {
            closeFrom(0);
            current = i;
            DrawView();
            openSub(this);
          }
        } else if (level > 0) {
          TMenuBox* box = boxes[static_cast<size_t>(level - 1)];
          int i = box->ItemAt(box->MakeLocal(e.mouse.where));
          if (box->Selectable(i) && i != box->current) {
            box->current = i;
            box->DrawView();
            // Boxes deeper than this one belong to the item just left, so they close before the
            // new item's submenu opens. At level 1, only boxes[0] stays.
            closeFrom(static_cast<size_t>(level));
            openSub(box);
          }
        }
      } else if (e.what == evMouseUp) {
        tracking = false;
        if (level > 0) {
          TMenuBox* box = boxes[static_cast<size_t>(level - 1)];
          int i = box->ItemAt(box->MakeLocal(e.mouse.where));
          if (box->Selectable(i)) {
            const TMenuItem& it = box->menu->items[static_cast<size_t>(i)];
            // Releasing on a submenu title, a separator or a disabled item leaves the menu open
            // for the next click or key.
            if (!it.subMenu && ItemEnabled(it)) {
              result = it.command;
              done = true;
            }
          }
        } else if (level == 0) {
          int i = ItemAt(MakeLocal(e.mouse.where));
          if (Selectable(i) && !menu->items[static_cast<size_t>(i)].subMenu &&
              ItemEnabled(menu->items[static_cast<size_t>(i)])) {
            result = menu->items[static_cast<size_t>(i)].command;
            done = true;
          }
        } else {
          done = true;
        }
      }
      continue;
    }
    if (e.what == evCommand) {
      // A command that arrives from elsewhere closes the menu and is put back for its real
      // receiver. A second cmMenu just closes the menu.
      if (e.message.command != cmMenu) PutEvent(e);
      done = true;
      continue;
    }
    if (e.what != evKeyDown) continue;
    TMenuView* t = top();
    const bool inBar = boxes.empty();
    const uint16_t code = e.keyDown.keyCode;
    // Enter, hot letters and Down in the bar all end here: a submenu opens, an enabled command
    // ends the loop, and a disabled item does nothing.
    auto choose = [&](TMenuView* m) {
      if (!m->Selectable(m->current)) return;
      const TMenuItem& it = m->menu->items[static_cast<size_t>(m->current)];
      if (it.subMenu) {
        openSub(m);
      } else if (ItemEnabled(it)) {
        result = it.command;
        done = true;
      }
    };
    switch (code) {
      case kbLeft:
      case kbRight:
        // Left in a nested box closes just that box, and Right on a submenu item opens it. In the
        // remaining cases both keys move along the bar.
        if (!inBar && boxes.size() > 1 && code == kbLeft) {
          closeFrom(boxes.size() - 1);
        } else if (!inBar && code == kbRight && t->Selectable(t->current) &&
                   t->menu->items[static_cast<size_t>(t->current)].subMenu) {
          openSub(t);
        } else {
          // Must be read before closeFrom empties the stack; it decides whether the neighbouring
          // title drops its box too.
          bool wasOpen = !boxes.empty();
          closeFrom(0);
          moveIn(this, code == kbRight ? 1 : -1);
          if (wasOpen) openSub(this);
        }
        break;
      case kbUp:
      case kbDown:
        if (inBar) {
          if (code == kbDown) choose(this);
        } else {
          moveIn(t, code == kbDown ? 1 : -1);
        }
        break;
      case kbHome:
      case kbEnd:
        if (!inBar) {
          // Starts at the opposite end so that the wrap in moveIn lands on the wanted one and
          // still skips separators. With 5 items, Home starts at 4 and steps to 0.
          t->current = code == kbHome ? static_cast<int>(t->menu->items.size()) - 1 : 0;
          moveIn(t, code == kbHome ? 1 : -1);
        }
        break;
      case kbEnter:
        choose(t);
        break;
      case kbEsc:
        // Esc goes back one level at a time and leaves the menu only from the bar.
        if (inBar) done = true;
        else closeFrom(boxes.size() - 1);
        break;
      default: {
        char alt = AltChar(code);
        int titleByKey = -1;
        for (size_t k = 0; menu && k < menu->items.size(); ++k)
          if (menu->items[k].subMenu && code && menu->items[k].keyCode == code) titleByKey = static_cast<int>(k);
        // Alt letters and title keys act on the bar whatever boxes are open, while plain
        // characters search the front menu. A key that finds nothing there goes on to the shortcut
        // search below.
        if (alt || titleByKey >= 0) {
          int i = titleByKey >= 0 ? titleByKey : FindItem(alt);
          if (i >= 0) {
            closeFrom(0);
            current = i;
            DrawView();
            choose(this);
            break;
          }
        } else if (e.keyDown.charCode >= 0x20) {
          int i = t->FindItem(static_cast<char>(e.keyDown.charCode));
          if (i >= 0) {
            t->current = i;
            t->DrawView();
            choose(t);
            break;
          }
        }
        if (const TMenuItem* it = HotKeyItem(code)) {
          if (ItemEnabled(*it)) {
            result = it->command;
            done = true;
          }
        }
        break;
      }
    }
  }
  closeFrom(0);
  // Remembers the title, so the next cmMenu starts on it.
  if (current >= 0 && menu) menu->deflt = current;
  current = -1;
  DrawView();
  TProgram::menuActive = false;
  TProgram::menuHelpCtx = hcNoContext;
  return result;
}

// ---- Box ----
TMenuBox::TMenuBox(const TRect& bounds, std::shared_ptr<TMenu> aMenu) : TMenuView(bounds, std::move(aMenu)) {
  state |= sfShadow;
}

TRect TMenuBox::BoundsFor(const TMenu& menu, int x, int y, TRect limits) {
  int w = 10;
  for (const auto& it : menu.items) {
    if (it.separator) continue;
    // The 6 extra columns are the frame and margins, three on each side; a parameter or submenu
    // arrow adds 2 more as a gap. A name of length 4 with the parameter F3 needs 4 + 6 + 2 + 2 =
    // 14 columns.
    int l = CStrLen(it.name) + 6;
    if (!it.param.empty()) l += static_cast<int>(it.param.size()) + 2;
    if (it.subMenu) l += 2;
    w = std::max(w, l);
  }
  int h = static_cast<int>(menu.items.size()) + 2;
  // A box past the right or bottom limit is shifted back: 14 columns at x 74 with a limit of 80
  // start at 66. If it is larger than the limits, its top left corner stays inside and the far
  // side sticks out.
  if (x + w > limits.b.x) x = std::max(limits.a.x, limits.b.x - w);
  if (y + h > limits.b.y) y = std::max(limits.a.y, limits.b.y - h);
  return TRect(x, y, x + w, y + h);
}

// Leaves out two columns on each side, so the mouse on the frame or beside it hits no item. The
// index isn't checked.
TRect TMenuBox::GetItemRect(int index) const { return TRect(2, index + 1, size.x - 2, index + 2); }

void TMenuBox::Draw() {
  const uint16_t cNormal = GetColor(0x0301);
  const uint8_t frame = static_cast<uint8_t>(cNormal & 0xFF);
  TDrawBuffer b;
  b.MoveChar(0, 0xC4, frame, size.x);
  b.PutChar(0, 0xDA);
  b.PutChar(size.x - 1, 0xBF);
  WriteLine(0, 0, size.x, 1, b);
  // The last test keeps items off the bottom frame row when the box is lower than its menu.
  for (int i = 0; menu && i < static_cast<int>(menu->items.size()) && i + 1 < size.y - 1; ++i) {
    const auto& it = menu->items[static_cast<size_t>(i)];
    TDrawBuffer r;
    if (it.separator) {
      r.MoveChar(0, 0xC4, frame, size.x);
      r.PutChar(0, 0xC3);
      r.PutChar(size.x - 1, 0xB4);
    } else {
      uint16_t color = ItemColor(*this, ItemEnabled(it), i == current);
      r.MoveChar(0, ' ', frame, size.x);
      // The item colour fills everything between the side lines, so the highlight is a full bar.
      r.MoveChar(1, ' ', static_cast<uint8_t>(color & 0xFF), size.x - 2);
      r.PutChar(0, 0xB3);
      r.PutChar(size.x - 1, 0xB3);
      r.MoveCStr(3, it.name, color);
      // The arrow takes the place of the parameter: an item with both shows just the arrow.
      if (it.subMenu) {
        r.PutChar(size.x - 4, 0x10);
      } else if (!it.param.empty()) {
        r.MoveStr(size.x - 3 - static_cast<int>(it.param.size()), it.param, static_cast<uint8_t>(color & 0xFF));
      }
      if (showMarkers && i == current) {
        r.PutChar(1, 0x10);
        r.PutChar(size.x - 2, 0x11);
      }
    }
    WriteLine(0, i + 1, size.x, 1, r);
  }
  TDrawBuffer e;
  e.MoveChar(0, 0xC4, frame, size.x);
  e.PutChar(0, 0xC0);
  e.PutChar(size.x - 1, 0xD9);
  WriteLine(0, size.y - 1, size.x, 1, e);
}

// ---- Status line ----
TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusDef> aDefs) : TView(bounds), defs(std::move(aDefs)) {
  options |= ofPreProcess;
  eventMask |= evBroadcast;
  growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
}

const TPalette& TStatusLine::GetPalette() const {
  static const TPalette p = MakePalette({2, 3, 4, 5, 6, 7});
  return p;
}

// Returns an empty list when no definition fits the help context, so callers can loop without a
// check.
const std::vector<TStatusItem>& TStatusLine::Items() const {
  static const std::vector<TStatusItem> none;
  if (!haveDef_ || def_ >= defs.size()) return none;
  return defs[def_].items;
}

void TStatusLine::Update() {
  // An active menu supplies the help context through Run's updateHelp; otherwise it comes from the
  // top view. The first definition whose range holds it wins, so with overlapping ranges the order
  // in defs matters.
  uint16_t h = TProgram::menuActive ? TProgram::menuHelpCtx : [&] {
    TView* p = TopView();
    return p ? p->GetHelpCtx() : static_cast<uint16_t>(hcNoContext);
  }();
  size_t d = defs.size();
  for (size_t i = 0; i < defs.size(); ++i)
    if (h >= defs[i].min && h <= defs[i].max) {
      d = i;
      break;
    }
  bool have = d < defs.size();
  // Redraws only when another definition applies, not on each change of the help context.
  if (have != haveDef_ || d != def_) {
    haveDef_ = have;
    def_ = d;
    DrawView();
  }
  helpCtx = h;
}

int TStatusLine::ItemAt(int x) const {
  int i = 0, pos = 0;
  for (const auto& it : Items()) {
    if (!it.text.empty()) {
      int k = pos + CStrLen(it.text) + 2;
      if (x >= pos && x < k) return i;
      pos = k;
    }
    // Items without text take no room but are still counted, because the result indexes Items().
    ++i;
  }
  return -1;
}

void TStatusLine::DrawSelect(int selected) {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uint8_t>(GetColor(1)), size.x);
  int pos = 0, i = 0;
  for (const auto& it : Items()) {
    if (!it.text.empty()) {
      int l = CStrLen(it.text);
      // An item whose text doesn't fit is skipped, yet pos still advances, so the columns agree
      // with those in ItemAt.
      if (pos + l < size.x) {
        uint16_t color = ItemColor(*this, CommandEnabled(it.command), i == selected);
        b.MoveChar(pos, ' ', static_cast<uint8_t>(color & 0xFF), l + 2);
        b.MoveCStr(pos + 1, it.text, color);
      }
      pos += l + 2;
    }
    ++i;
  }
  WriteLine(0, 0, size.x, 1, b);
}

void TStatusLine::Draw() { DrawSelect(-1); }

void TStatusLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.what) {
    case evMouseDown: {
      int sel = -1;
      // Follows the mouse while the button is down and highlights the item under it. Outside the
      // line sel is -1, so letting go there runs nothing.
      do {
        TPoint p = MakeLocal(event.mouse.where);
        int s = GetExtent().Contains(p) ? ItemAt(p.x) : -1;
        if (s != sel) {
          sel = s;
          DrawSelect(sel);
        }
      } while (MouseEvent(event, evMouseMove | evMouseAuto));
      DrawSelect(-1);
      if (sel >= 0) {
        const auto& it = Items()[static_cast<size_t>(sel)];
        if (CommandEnabled(it.command)) {
          event.what = evCommand;
          event.message.command = it.command;
          event.message.infoPtr = nullptr;
          PutEvent(event);
        }
      }
      ClearEvent(event);
      break;
    }
    case evKeyDown:
      for (const auto& it : Items()) {
        if (it.keyCode == event.keyDown.keyCode && CommandEnabled(it.command)) {
          // Items without text work here too, as pure shortcuts. The event no longer holds a key
          // once it is rewritten, so the method returns instead of comparing further items.
          event.what = evCommand;
          event.message.command = it.command;
          event.message.infoPtr = nullptr;
          return;
        }
      }
      break;
    case evBroadcast:
      // Enabled and disabled items differ in colour, so a change of the command set needs a
      // redraw.
      if (event.message.command == cmCommandSetChanged) DrawView();
      break;
    default:
      break;
  }
}

}  // namespace kade::tv
