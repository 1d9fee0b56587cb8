/*
 * Builds menu trees, draws the bar, its drop-down boxes and the status line, and turns keys and
 * clicks into commands. When the bar is entered it starts a MenuRun, which reads events in its own
 * loop until an item is chosen or the menu is left; the bar then queues the chosen command. During
 * a run TProgram::menuActive and menuHelpCtx carry the highlighted item's help context to
 * TStatusLine::Update, which picks the matching set of status items. The run sets menuActive when
 * it opens and clears it when it closes, so both ends must be reached.
 */
#include "tv/menus.h"

#include <algorithm>
#include <cctype>

#include "tv/app.h"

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
  i.keyCode = keyCode;
  i.subMenu = NewMenu(std::move(items));
  return i;
}

TMenuItem MenuLine() {
  TMenuItem i;
  i.separator = true;
  return i;
}

// Drops nameless items and separators that would stand first, last or next to another. The list
// line, A, line, line, nameless, B, line becomes A, line, B. Item indices such as current and
// deflt count the list after this filtering.
std::shared_ptr<TMenu> NewMenu(std::vector<TMenuItem> items) {
  auto m = std::make_shared<TMenu>();
  for (auto& i : items) {
    if (i.separator) {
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

// Walks the whole tree with its own stack. The commands of one menu are tried before those of its
// submenus, and a submenu title is never returned, since TitleWithKey handles those on the bar. A
// disabled item can be returned, so callers test ItemEnabled. The pointer leads into the menu and
// holds only while its items stay unchanged.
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

int TMenuView::FindItem(char ch) const {
  if (!menu || ch == 0) return -1;
  unsigned char u = static_cast<unsigned char>(ch);
  // Only ASCII goes through toupper; bytes from 0x80 on are compared as they are.
  char c = static_cast<char>(u < 0x80 ? std::toupper(u) : u);
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const auto& it = menu->items[i];
    if (!it.separator && HotKey(it.name) == c) return static_cast<int>(i);
  }
  return -1;
}

// Can return a separator of a box, so callers pass the result through Selectable before they use
// it.
int TMenuView::ItemAt(TPoint local) const {
  if (!menu) return -1;
  for (size_t i = 0; i < menu->items.size(); ++i)
    if (GetItemRect(static_cast<int>(i)).Contains(local)) return static_cast<int>(i);
  return -1;
}

// Takes any index, including the -1 that ItemAt and current use for none. Disabled items count as
// selectable: the highlight may rest on them, and ItemEnabled is what keeps their command from
// running.
bool TMenuView::Selectable(int index) const {
  return menu && index >= 0 && index < static_cast<int>(menu->items.size()) &&
         !menu->items[static_cast<size_t>(index)].separator;
}

namespace {

// A submenu title needs no enabled command of its own.
bool ItemEnabled(const TMenuItem& i) { return !i.disabled && (i.subMenu || TView::CommandEnabled(i.command)); }

// The title whose own key (such as Alt-Space for the first menu) is code, or -1.
int TitleWithKey(const TMenuView& bar, uint16_t code) {
  if (!bar.menu || code == 0) return -1;
  for (size_t k = 0; k < bar.menu->items.size(); ++k)
    if (bar.menu->items[k].subMenu && bar.menu->items[k].keyCode == code) return static_cast<int>(k);
  return -1;
}

// Colours of the menu palette: normal, disabled, shortcut, selected, selected disabled,
// selected shortcut.
uint16_t ItemColor(const TView& v, bool enabled, bool selected) {
  if (selected) return enabled ? v.GetColor(0x0604) : v.GetColor(0x0505);
  return enabled ? v.GetColor(0x0301) : v.GetColor(0x0202);
}

}  // namespace

// ---- Bar ----
TMenuBar::TMenuBar(const TRect& bounds, std::shared_ptr<TMenu> aMenu) : TMenuView(bounds, std::move(aMenu)) {
  growMode = gfGrowHiX;
  // Lets the bar see keys before the focused view does, which is how Alt letters and shortcuts
  // work from anywhere.
  options |= ofPreProcess;
}

// Each title takes its visible length plus a blank on both sides, starting at column 1: two titles
// of four characters cover columns 1 to 6 and 7 to 12. An unknown index gives an empty rectangle,
// which no click can hit.
TRect TMenuBar::GetItemRect(int index) const {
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
    // A title that does not fit whole is left out, together with those after it.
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
        // A click beside the titles gives i = -1: the run starts with the first title highlighted
        // and no box open.
        result = Run(i, i >= 0, &event);
        ran = true;
      }
      break;
    case evKeyDown: {
      char alt = AltChar(event.keyDown.keyCode);
      int i = alt ? FindItem(alt) : -1;
      // The title's own key is tried when the Alt letter names no title.
      if (i < 0) i = TitleWithKey(*this, event.keyDown.keyCode);
      if (i >= 0) {
        result = Run(i, true, nullptr);
        ran = true;
      } else if (const TMenuItem* it = HotKeyItem(event.keyDown.keyCode)) {
        if (ItemEnabled(*it)) {
          // The key event is rewritten as a command and not cleared, so it travels on to whoever
          // handles that command. The shortcut of a disabled item stays a plain key event.
          event.what = evCommand;
          event.message.command = it->command;
          event.message.infoPtr = nullptr;
        }
      }
      break;
    }
    case evCommand:
      if (event.message.command == cmMenu) {
        // Starts at the title that was current when the last run closed, as Close stores it in
        // deflt. The clamp guards against a deflt beyond the present items.
        result = Run(
            menu && !menu->items.empty() ? std::clamp(menu->deflt, 0, static_cast<int>(menu->items.size()) - 1) : -1,
            false, nullptr);
        ran = true;
      }
      break;
    default:
      break;
  }
  if (ran) {
    // The event that started the run is used up even when nothing was chosen. The command is
    // queued after Run has returned, so the boxes are closed by the time it is carried out.
    ClearEvent(event);
    if (result != 0 && CommandEnabled(result)) {
      TEvent e;
      e.what = evCommand;
      e.message.command = result;
      PutEvent(e);
    }
  }
}

namespace {

// One run of the menu bar: the bar with its highlighted title and the chain of drop-down
// boxes open under it, the front box last. Events are read through the bar until an item
// is chosen (the result) or the menu is left (0).
class MenuRun {
 public:
  explicit MenuRun(TMenuBar& bar) : bar_(bar) {}

  // The click that started the run is handled again as its first event. For a title whose box Open
  // has just dropped, Track finds the same title with a box open and changes nothing; what counts
  // is that tracking_ is set, so dragging on from the title works.
  uint16_t Run(int openIndex, bool dropDown, TEvent* mouseDown) {
    Open(openIndex, dropDown);
    tracking_ = mouseDown != nullptr;
    bool first = mouseDown != nullptr;
    while (!done_) {
      // Done before waiting for the next event, so the status line can show the help context of
      // the present highlight.
      UpdateHelp();
      TEvent e;
      if (first) {
        e = *mouseDown;
        first = false;
      } else {
        bar_.GetEvent(e);
      }
      if (e.what & evMouse) HandleMouse(e);
      else if (e.what == evCommand) HandleCommand(e);
      else if (e.what == evKeyDown) HandleKey(e);
    }
    Close();
    return result_;
  }

 private:
  // ---- The open menus ----
  void Open(int openIndex, bool dropDown) {
    TProgram::menuActive = true;
    // Without a title to start on, the first one is highlighted; an empty menu gets -1.
    bar_.current = openIndex >= 0 ? openIndex : (bar_.menu && !bar_.menu->items.empty() ? 0 : -1);
    bar_.DrawView();
    if (dropDown) OpenSub(&bar_);
  }

  void Close() {
    CloseFrom(0);
    // Must come before current is reset, since deflt keeps the title for the next cmMenu.
    if (bar_.current >= 0 && bar_.menu) bar_.menu->deflt = bar_.current;
    bar_.current = -1;
    bar_.DrawView();
    TProgram::menuActive = false;
    TProgram::menuHelpCtx = hcNoContext;
  }

  // The menu that takes the keys: the front box, or the bar when none is open.
  TMenuView* Top() { return boxes_.empty() ? static_cast<TMenuView*>(&bar_) : boxes_.back(); }

  // Closes the boxes from index k on.
  void CloseFrom(size_t k) {
    while (boxes_.size() > k) {
      TMenuBox* b = boxes_.back();
      boxes_.pop_back();
      delete b;
    }
  }

  // Opens the submenu of m's highlighted item in a box below it (below the title for the
  // bar, indented under the item for a box).
  void OpenSub(TMenuView* m) {
    if (!m->Selectable(m->current)) return;
    const TMenuItem& it = m->menu->items[static_cast<size_t>(m->current)];
    // A title without items opens nothing, so boxes_ can stay empty after this call.
    if (!it.subMenu || it.subMenu->items.empty()) return;
    TProgram* app = TProgram::application;
    const TPoint g = m->MakeGlobal(m->GetItemRect(m->current).a);
    const TPoint at = m == &bar_ ? TPoint{g.x, g.y + 1} : TPoint{g.x + 2, g.y + 1};
    // Without an application the box is placed as on a screen of 80 by 25.
    const TRect limits = app ? app->GetExtent() : TRect(0, 0, 80, 25);
    auto* box = new TMenuBox(TMenuBox::BoundsFor(*it.subMenu, at.x, at.y, limits), it.subMenu);
    int d = std::clamp(it.subMenu->deflt, 0, static_cast<int>(it.subMenu->items.size()) - 1);
    while (!box->Selectable(d) && d + 1 < static_cast<int>(it.subMenu->items.size())) ++d;
    box->current = d;
    if (app) app->Insert(box);
    boxes_.push_back(box);
  }

  // Moves m's highlight by delta over the separators, round the ends.
  static void MoveIn(TMenuView* m, int delta) {
    const int n = static_cast<int>(m->menu->items.size());
    if (n == 0) return;
    // With no highlight the start is chosen so that the first step lands on an end: -1 + 1 gives 0
    // going forward, and 0 - 1 wraps to n - 1 going back.
    int c = m->current < 0 ? (delta > 0 ? -1 : 0) : m->current;
    // With a separator at index 2, a step of 1 from index 1 tries 2, skips it and stops at 3. At
    // most n steps are made, so a menu of separators alone cannot loop forever.
    for (int k = 0; k < n; ++k) {
      c = (c + delta + n) % n;
      if (m->Selectable(c)) break;
    }
    m->current = c;
    m->DrawView();
  }

  // The help context is that of the front highlighted item that has one.
  void UpdateHelp() {
    uint16_t h = hcNoContext;
    // Levels are numbered as in MenuAt: with two boxes open they run 2, 1, 0, from the front box
    // to the bar.
    for (int level = static_cast<int>(boxes_.size()); level >= 0 && h == hcNoContext; --level) {
      TMenuView* m = MenuAt(level);
      if (m->Selectable(m->current)) h = m->menu->items[static_cast<size_t>(m->current)].helpCtx;
    }
    TProgram::menuHelpCtx = h;
  }

  // ---- Choosing ----
  void Finish(uint16_t command) {
    result_ = command;
    done_ = true;
  }

  // Enter on m's highlighted item: a submenu opens, a command ends the run.
  void Choose(TMenuView* m) {
    if (!m->Selectable(m->current)) return;
    const TMenuItem& it = m->menu->items[static_cast<size_t>(m->current)];
    if (it.subMenu) OpenSub(m);
    else if (ItemEnabled(it)) Finish(it.command);
  }

  // A button released over item i of m: an enabled command ends the run.
  void ChooseCommandAt(TMenuView* m, int i) {
    if (!m->Selectable(i)) return;
    const TMenuItem& it = m->menu->items[static_cast<size_t>(i)];
    if (!it.subMenu && ItemEnabled(it)) Finish(it.command);
  }

  // ---- Mouse ----
  // Which menu is under the mouse: k + 1 for boxes_[k] (the front box first), 0 for the
  // bar, -1 for none.
  int LevelAt(TPoint where) const {
    // Boxes can overlap, so the front one must be asked first. The decrement inside the test lets
    // the unsigned index reach 0 without wrapping.
    for (size_t k = boxes_.size(); k-- > 0;)
      if (boxes_[k]->MouseInView(where)) return static_cast<int>(k) + 1;
    return bar_.MouseInView(where) ? 0 : -1;
  }

  TMenuView* MenuAt(int level) {
    return level == 0 ? static_cast<TMenuView*>(&bar_) : boxes_[static_cast<size_t>(level - 1)];
  }

  void HandleMouse(const TEvent& e) {
    const int level = LevelAt(e.mouse.where);
    if (e.what == evMouseDown) {
      if (level < 0) {
        done_ = true;  // a click outside the menus leaves them
        return;
      }
      tracking_ = true;
    }
    // Mouse movement counts only while a button pressed inside the menus is held; otherwise
    // passing over an item does not move the highlight.
    if (e.what == evMouseDown || ((e.what & (evMouseMove | evMouseAuto)) && tracking_)) {
      if (level >= 0) Track(level, e.mouse.where);
    } else if (e.what == evMouseUp) {
      tracking_ = false;
      // Letting go outside the menus leaves them with the result still 0, so no command follows.
      if (level < 0) {
        done_ = true;
      } else {
        TMenuView* m = MenuAt(level);
        ChooseCommandAt(m, m->ItemAt(m->MakeLocal(e.mouse.where)));
      }
    }
  }

  // The held button over a menu highlights the item under it and opens its submenu.
  void Track(int level, TPoint where) {
    if (level == 0) {
      const int i = bar_.ItemAt(bar_.MakeLocal(where));
      // The title already highlighted is opened as well when no box is open, for instance after
      // Esc closed it or after cmMenu highlighted it without a box.
      if (i >= 0 && (i != bar_.current || boxes_.empty())) {
        CloseFrom(0);
        bar_.current = i;
        bar_.DrawView();
        OpenSub(&bar_);
      }
      return;
    }
    TMenuView* box = MenuAt(level);
    const int i = box->ItemAt(box->MakeLocal(where));
    // Nothing happens while the mouse stays on the same item or crosses a separator, so an open
    // submenu is not closed and opened again.
    if (box->Selectable(i) && i != box->current) {
      box->current = i;
      box->DrawView();
      // level is one more than the box's own index, so this closes the boxes nested under it and
      // keeps the box: for boxes_[0], level is 1 and closing starts at boxes_[1].
      CloseFrom(static_cast<size_t>(level));
      OpenSub(box);
    }
  }

  // ---- Commands and keys ----
  // A command (from the status line, say) leaves the menu and is carried out; cmMenu (F10
  // again) only leaves it.
  void HandleCommand(TEvent& e) {
    // The command goes back into the queue to be read after the run. result_ stays 0, so the bar
    // does not send a second one.
    if (e.message.command != cmMenu) bar_.PutEvent(e);
    done_ = true;
  }

  void HandleKey(const TEvent& e) {
    TMenuView* t = Top();
    const bool inBar = boxes_.empty();
    const uint16_t code = e.keyDown.keyCode;
    switch (code) {
      case kbLeft:
      case kbRight:
        SideKey(t, code == kbRight);
        break;
      case kbUp:
      case kbDown:
        if (!inBar) MoveIn(t, code == kbDown ? 1 : -1);
        else if (code == kbDown) Choose(&bar_);
        break;
      case kbHome:
      case kbEnd:
        if (!inBar) {
          // Home starts from the last item and steps forward, End from the first and steps back,
          // so MoveIn wraps to the wanted end, skips separators and redraws.
          t->current = code == kbHome ? static_cast<int>(t->menu->items.size()) - 1 : 0;
          MoveIn(t, code == kbHome ? 1 : -1);
        }
        break;
      case kbEnter:
        Choose(t);
        break;
      case kbEsc:
        // Esc goes back one level at a time: with two boxes open it takes three presses to leave
        // the menu.
        if (inBar) done_ = true;
        else CloseFrom(boxes_.size() - 1);
        break;
      default:
        // Titles and item letters come before shortcuts, so an Alt letter that names a title wins
        // over an item with the same key.
        if (!LetterKey(t, e)) ShortcutKey(code);
        break;
    }
  }

  // Left closes a nested box; Right opens the highlighted item's submenu; otherwise both
  // move along the bar, with the new title's menu open when one was open.
  void SideKey(TMenuView* t, bool right) {
    // Left in the first box is not a step back but a move to the previous title. Right on a plain
    // item moves to the next title.
    const bool inBar = boxes_.empty();
    if (!inBar && boxes_.size() > 1 && !right) {
      CloseFrom(boxes_.size() - 1);
    } else if (!inBar && right && t->Selectable(t->current) &&
               t->menu->items[static_cast<size_t>(t->current)].subMenu) {
      OpenSub(t);
    } else {
      // Must be read before the boxes are closed. From then on t may point to a deleted box, so
      // only the bar is used.
      const bool wasOpen = !boxes_.empty();
      CloseFrom(0);
      MoveIn(&bar_, right ? 1 : -1);
      if (wasOpen) OpenSub(&bar_);
    }
  }

  // Alt with a title's letter (or a title's own key) goes to that title and opens it; a
  // plain letter chooses the item of the front menu with that hot key. False when the key
  // named nothing.
  bool LetterKey(TMenuView* t, const TEvent& e) {
    const uint16_t code = e.keyDown.keyCode;
    const char alt = AltChar(code);
    const int titleByKey = TitleWithKey(bar_, code);
    if (alt || titleByKey >= 0) {
      const int i = titleByKey >= 0 ? titleByKey : bar_.FindItem(alt);
      // An Alt letter without a title is left for ShortcutKey.
      if (i < 0) return false;
      CloseFrom(0);
      bar_.current = i;
      bar_.DrawView();
      // Choose rather than OpenSub, so that a title which is itself a command ends the run with
      // it.
      Choose(&bar_);
      return true;
    }
    if (e.keyDown.charCode < 0x20) return false;
    const int i = t->FindItem(static_cast<char>(e.keyDown.charCode));
    if (i < 0) return false;
    t->current = i;
    t->DrawView();
    Choose(t);
    return true;
  }

  // An item's shortcut (such as Alt-X) works inside the menu too.
  void ShortcutKey(uint16_t code) {
    // Searches the whole tree from the bar, not just the open boxes, so an item's shortcut works
    // whichever menu is in front.
    if (const TMenuItem* it = bar_.HotKeyItem(code))
      if (ItemEnabled(*it)) Finish(it->command);
  }

  TMenuBar& bar_;
  std::vector<TMenuBox*> boxes_;
  uint16_t result_ = 0;
  bool done_ = false;
  bool tracking_ = false;  // a button went down inside the menus and is held
};

}  // namespace

uint16_t TMenuBar::Run(int openIndex, bool dropDown, TEvent* mouseDown) {
  return MenuRun(*this).Run(openIndex, dropDown, mouseDown);
}

// ---- Box ----
TMenuBox::TMenuBox(const TRect& bounds, std::shared_ptr<TMenu> aMenu) : TMenuView(bounds, std::move(aMenu)) {
  state |= sfShadow;
}

// The width leaves 6 columns around the name and 2 between name and param, and is at least 10. A
// name of 4 with a param of 2 needs 4 + 6 + 2 + 2 = 14; placed at x = 70 with a limit of 80, the
// box moves left to 66. It never moves past the left or top limit, so a box too large for the area
// sticks out at the right or bottom.
TRect TMenuBox::BoundsFor(const TMenu& menu, int x, int y, TRect limits) {
  int w = 10;
  for (const auto& it : menu.items) {
    if (it.separator) continue;
    int l = CStrLen(it.name) + 6;
    if (!it.param.empty()) l += static_cast<int>(it.param.size()) + 2;
    if (it.subMenu) l += 2;
    w = std::max(w, l);
  }
  int h = static_cast<int>(menu.items.size()) + 2;
  if (x + w > limits.b.x) x = std::max(limits.a.x, limits.b.x - w);
  if (y + h > limits.b.y) y = std::max(limits.a.y, limits.b.y - h);
  return TRect(x, y, x + w, y + h);
}

// Row 0 and the outer two columns on each side are left out, so a click on the frame hits no item.
TRect TMenuBox::GetItemRect(int index) const { return TRect(2, index + 1, size.x - 2, index + 2); }

void TMenuBox::Draw() {
  const uint16_t cNormal = GetColor(0x0301);
  const uint8_t frame = static_cast<uint8_t>(cNormal & 0xFF);
  TDrawBuffer b;
  b.MoveChar(0, 0xC4, frame, size.x);
  b.PutChar(0, 0xDA);
  b.PutChar(size.x - 1, 0xBF);
  WriteLine(0, 0, size.x, 1, b);
  // The second limit keeps items off the bottom frame row when the box is lower than its menu.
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
      r.MoveChar(1, ' ', static_cast<uint8_t>(color & 0xFF), size.x - 2);
      r.PutChar(0, 0xB3);
      r.PutChar(size.x - 1, 0xB3);
      r.MoveCStr(3, it.name, color);
      // The submenu arrow takes the place of the param, which is not shown for such an item.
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
std::vector<TStatusItem> StdStatusKeys() {
  return {
      {"", AltCode('X'), cmQuit}, {"", kbF10, cmMenu}, {"", kbAltF3, cmClose},  {"", kbF5, cmZoom},
      {"", kbCtrlF5, cmResize},   {"", kbF6, cmNext},  {"", kbShiftF6, cmPrev},
  };
}

TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusDef> aDefs) : TView(bounds), defs(std::move(aDefs)) {
  options |= ofPreProcess;
  eventMask |= evBroadcast;
  // Keeps the line at the bottom edge of its owner and as wide as it when the owner is resized.
  growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
}

const TPalette& TStatusLine::GetPalette() const {
  static const TPalette p = MakePalette({2, 3, 4, 5, 6, 7});
  return p;
}

const std::vector<TStatusItem>& TStatusLine::Items() const {
  // Gives callers a valid list to walk when no definition fits the help context.
  static const std::vector<TStatusItem> none;
  if (!haveDef_ || def_ >= defs.size()) return none;
  return defs[def_].items;
}

// Follows the open menu's help context while a run is active, otherwise that of the top view. The
// first definition whose range holds the context wins, both ends included, so a narrow range has
// to stand before a wide one that covers it.
void TStatusLine::Update() {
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
  // Redraws only when the choice has changed. Both fields are set before DrawView because drawing
  // reads them through Items.
  if (have != haveDef_ || d != def_) {
    haveDef_ = have;
    def_ = d;
    DrawView();
  }
  helpCtx = h;
}

// The result indexes Items, hidden entries included. If the first entry has no text and the second
// is 7 characters long, columns 0 to 8 give index 1.
int TStatusLine::ItemAt(int x) const {
  int i = 0, pos = 0;
  for (const auto& it : Items()) {
    if (!it.text.empty()) {
      int k = pos + CStrLen(it.text) + 2;
      if (x >= pos && x < k) return i;
      pos = k;
    }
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
      // An item that does not fit is not drawn, but pos still moves past it, so the columns stay
      // the same as in ItemAt.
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
      do {
        TPoint p = MakeLocal(event.mouse.where);
        // Off the line nothing is selected, so dragging away before letting go cancels the choice.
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
          // Queued before ClearEvent wipes the event that carries it.
          PutEvent(event);
        }
      }
      ClearEvent(event);
      break;
    }
    case evKeyDown:
      for (const auto& it : Items()) {
        if (it.keyCode == event.keyDown.keyCode && CommandEnabled(it.command)) {
          event.what = evCommand;
          event.message.command = it.command;
          event.message.infoPtr = nullptr;
          // The event now holds a command instead of a key, so the search must stop here. It is
          // not cleared, and goes on to whoever handles the command.
          return;
        }
      }
      break;
    case evBroadcast:
      // The colours show which commands are enabled, so a change of the command set needs a
      // redraw.
      if (event.message.command == cmCommandSetChanged) DrawView();
      break;
    default:
      break;
  }
}

}  // namespace kade::tv
