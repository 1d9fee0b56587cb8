/*
 * Gives dialogs, buttons, texts, labels and clusters their look and their reaction to events. A
 * key goes to the views first; Esc or Enter that is still unused then becomes a cmCancel command
 * or a cmDefault broadcast, which the default button answers by pressing itself. A button normally
 * posts its command as a new event, and when that event comes back to a modal dialog, cmOK,
 * cmCancel, cmYes or cmNo ends it. Broadcasts also keep views in step: buttons hand the default
 * role to each other, and labels light up with the view they are linked to.
 */
#include "tv/dialogs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "tv/app.h"

namespace kade::tv {

namespace {

// Matches the marked letter of text, with Alt or, when plainToo is set, typed alone. Callers allow
// the plain letter in the owner's post-process phase, when the focused view has already had the
// key; otherwise a letter typed into an input line would press a button.
bool HotKeyMatches(const TView& v, std::string_view text, const TEvent& event, bool plainToo) {
  char c = HotKey(text);
  if (c == 0) return false;
  // Without the test for 0, a letter that has no Alt code could match an event that carries only a
  // character.
  if (event.keyDown.keyCode != 0 && AltCode(c) == event.keyDown.keyCode) return true;
  if (!plainToo) return false;
  (void)v;
  unsigned char ch = event.keyDown.charCode;
  // Typing k or K matches the hot key K; bytes from 0x80 up are compared as they are.
  return ch != 0 && (event.keyDown.shift & kbAltShift) == 0 &&
         static_cast<char>(ch < 0x80 ? std::toupper(ch) : ch) == c;
}

}  // namespace

// ---- Dialog ----
TDialog::TDialog(const TRect& bounds, std::string title) : TWindow(bounds, std::move(title), wnNoNumber) {
  growMode = 0;
  flags = wfMove | wfClose;
  palette = dpGrayDialog;
}

const TPalette& TDialog::GetPalette() const {
  static const std::array<TPalette, 3> all = [] {
    std::array<TPalette, 3> r;
    // The order must follow dpBlueDialog, dpCyanDialog and dpGrayDialog, which index this array.
    // Entry 1 of a gray dialog is application entry 32, and entry 32 is 63.
    const int bases[3] = {64, 96, 32};  // blue, cyan, gray
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 32; ++i) r[static_cast<size_t>(k)].push_back(static_cast<char>(bases[k] + i));
    return r;
  }();
  return all[static_cast<size_t>(std::clamp<int>(palette, 0, 2))];
}

void TDialog::HandleEvent(TEvent& event) {
  // The views in the dialog get the event first, so a key that one of them used no longer arrives
  // here as evKeyDown.
  TWindow::HandleEvent(event);
  if (event.what == evKeyDown) {
    if (event.keyDown.keyCode == kbEsc) {
      event.what = evCommand;
      event.message.command = cmCancel;
      event.message.infoPtr = nullptr;
      // Posted instead of handled on the spot, so that the command passes through the normal event
      // path like one from a button.
      PutEvent(event);
      ClearEvent(event);
    } else if (event.keyDown.keyCode == kbEnter) {
      event.what = evBroadcast;
      event.message.command = cmDefault;
      event.message.infoPtr = nullptr;
      PutEvent(event);
      ClearEvent(event);
    }
  } else if (event.what == evCommand) {
    switch (event.message.command) {
      case cmOK:
      case cmCancel:
      case cmYes:
      case cmNo:
        // A dialog that is not modal leaves the command uncleared for others to handle.
        if (state & sfModal) {
          EndModal(event.message.command);
          ClearEvent(event);
        }
        break;
      default:
        break;
    }
  }
}

bool TDialog::Valid(uint16_t command) {
  // Cancelling is granted without asking the views, so a field with unacceptable contents cannot
  // hold the user in the dialog.
  if (command == cmCancel) return true;
  return TGroup::Valid(command);
}

// ---- Button ----
TButton::TButton(const TRect& bounds, std::string aTitle, uint16_t aCommand, uint8_t aFlags)
    : TView(bounds), title(std::move(aTitle)), command(aCommand), flags(aFlags), amDefault(aFlags & bfDefault) {
  // Pre- and post-processing let the button see its shortcut while another view has the focus.
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
  // Sets the starting state; later changes arrive as cmCommandSetChanged.
  if (!CommandEnabled(command)) state |= sfDisabled;
}

const TPalette& TButton::GetPalette() const {
  static const TPalette p = MakePalette({10, 11, 12, 13, 14, 14, 14, 15});
  return p;
}

void TButton::Draw() { DrawState(false); }

void TButton::DrawState(bool down) {
  // The low byte is the entry for the text, the high byte the one for the shortcut letter: 0x0602
  // draws the title in entry 2 and its marked letter in entry 6.
  uint16_t cButton;
  if (state & sfDisabled) cButton = GetColor(0x0404);
  else if (state & sfSelected && (state & sfActive || !owner)) cButton = GetColor(0x0503);
  else if (amDefault) cButton = GetColor(0x0602);
  else cButton = GetColor(0x0501);
  // A selected button whose window is not active looks like an unselected one.
  if (!(state & sfDisabled) && (state & sfSelected) && !(state & sfActive))
    cButton = GetColor(amDefault ? 0x0602 : 0x0501);
  const uint8_t cShadow = static_cast<uint8_t>(GetColor(8));
  const uint8_t cText = static_cast<uint8_t>(cButton & 0xFF);
  // A button of 10 by 2 has its body in columns 0 to 8 of row 0, and its shadow in column 9 and
  // row 1. Pressed, the body moves to columns 1 to 9. "O~K~" counts as 2 characters and is centred
  // at column 0 + (9 - 2) / 2 = 3, or 4 when pressed.
  const int s = size.x - 1;  // the shadow column
  const int titleRow = size.y / 2 - 1;
  TDrawBuffer b;
  for (int y = 0; y < size.y - 1; ++y) {
    b.MoveChar(0, ' ', cText, size.x);
    int left = 0, right = s;  // the body is [left, right)
    if (down) {
      left = 1;
      right = s + 1;
      b.MoveChar(0, ' ', cShadow, 1);
    } else {
      b.PutAttribute(s, cShadow);
      // The lower half block in the top row makes the shadow begin half a row below the button's
      // edge. The upper half blocks under the body, from column 1 on, complete the effect.
      b.PutChar(s, showMarkers ? ' ' : (y == 0 ? 0xDC : 0xDB));
    }
    if (y == titleRow && !title.empty()) {
      int l = CStrLen(title);
      int width = right - left;
      int x = (flags & bfLeftJust) ? left + 1 : left + std::max(0, (width - l) / 2);
      b.MoveCStr(x, title, cButton);
      if (showMarkers && !down) {
        int m = (state & sfSelected) ? 1 : (amDefault ? 2 : 0);
        const char marks[3][2] = {{' ', ' '}, {static_cast<char>(0x10), static_cast<char>(0x11)}, {'[', ']'}};
        b.PutChar(left, static_cast<uint8_t>(marks[m][0]));
        b.PutChar(right - 1, static_cast<uint8_t>(marks[m][1]));
      }
    }
    WriteLine(0, y, size.x, 1, b);
  }
  TDrawBuffer e;
  e.MoveChar(0, ' ', cShadow, size.x);
  if (!down && !showMarkers) e.MoveChar(1, 0xDF, cShadow, size.x - 1);
  WriteLine(0, size.y - 1, size.x, 1, e);
}

void TButton::Press() {
  // Goes out before the command, because the command may close the dialog whose fields are to be
  // recorded.
  Message(owner, evBroadcast, cmRecordHistory, nullptr);
  if (flags & bfBroadcast) {
    Message(owner, evBroadcast, command, this);
  } else {
    TEvent e;
    e.what = evCommand;
    e.message.command = command;
    e.message.infoPtr = this;
    // Queues the command, so this button's own event handling finishes before a dialog is ended by
    // it.
    PutEvent(e);
  }
}

// Lets a focused button borrow the default role. When Cancel gets the focus, cmGrabDefault makes
// the bfDefault button give up amDefault, and Enter then presses Cancel; cmReleaseDefault hands
// the role back. The bfDefault button itself sends nothing.
void TButton::MakeDefault(bool enable) {
  if (flags & bfDefault) return;
  Message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
  amDefault = enable;
  DrawView();
}

void TButton::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & (sfSelected | sfActive)) DrawView();
  if (aState & sfFocused) MakeDefault(enable);
}

void TButton::HandleEvent(TEvent& event) {
  if (event.what == evMouseDown) {
    if (state & sfDisabled) {
      ClearEvent(event);
      return;
    }
    TView::HandleEvent(event);
    // The base class may have used up the click, for instance to select the view.
    if (event.what == evNothing) return;
    TRect click = GetExtent();
    // Leaves out the shadow column and row, so a click on the shadow does not press.
    click.b.x -= 1;
    click.b.y -= 1;
    bool down = false;
    do {
      bool inside = click.Contains(MakeLocal(event.mouse.where));
      // Redraws only when the mouse crosses the edge of the body.
      if (inside != down) {
        down = inside;
        DrawState(down);
      }
    } while (MouseEvent(event, evMouseMove | evMouseAuto));
    // Letting go outside the button leaves down false, so the user can still change their mind.
    if (down) {
      DrawState(false);
      Press();
    }
    ClearEvent(event);
    return;
  }
  TView::HandleEvent(event);
  if (event.what == evKeyDown) {
    bool plain = owner && owner->phase == TGroup::phPostProcess;
    if (HotKeyMatches(*this, title, event, plain) || ((state & sfFocused) && event.keyDown.charCode == ' ')) {
      // A disabled button takes its shortcut but does nothing with it.
      if (!(state & sfDisabled)) Press();
      ClearEvent(event);
    }
  } else if (event.what == evBroadcast) {
    switch (event.message.command) {
      case cmDefault:
        if (amDefault && !(state & sfDisabled)) {
          Press();
          // Clearing the broadcast stops a second button from answering the same Enter.
          ClearEvent(event);
        }
        break;
      case cmGrabDefault:
      case cmReleaseDefault:
        if (flags & bfDefault) {
          amDefault = event.message.command == cmReleaseDefault;
          DrawView();
        }
        break;
      case cmCommandSetChanged: {
        bool disabled = !CommandEnabled(command);
        if (disabled != ((state & sfDisabled) != 0)) {
          SetState(sfDisabled, disabled);
          DrawView();
        }
        break;
      }
      default:
        break;
    }
  }
}

// ---- Static text ----
TStaticText::TStaticText(const TRect& bounds, std::string aText) : TView(bounds), text(std::move(aText)) {
  growMode |= gfGrowRel;
}

const TPalette& TStaticText::GetPalette() const {
  static const TPalette p = MakePalette({6});
  return p;
}

void TStaticText::Draw() {
  const uint8_t color = static_cast<uint8_t>(GetColor(1));
  const std::string s = GetText();
  const int l = static_cast<int>(s.size());
  auto brk = [&](int i) { return s[static_cast<size_t>(i)] == 13 || s[static_cast<size_t>(i)] == 10; };
  int p = 0;
  bool center = false;
  TDrawBuffer b;
  for (int y = 0; y < size.y; ++y) {
    b.MoveChar(0, ' ', color, size.x);
    if (p < l) {
      // A byte 3 at the start of a line centres it. Rows made by wrapping stay centred until the
      // next line break.
      if (s[static_cast<size_t>(p)] == 3) {
        center = true;
        ++p;
      }
      const int start = p;
      int lastFit = p;  // end of the last whole word that fits
      // Adds words with the spaces before them while they fit: "one two three" in a width of 8
      // gives "one two", as the third word would end at 13. The next row then starts with "three",
      // without the space.
      while (p < l && !brk(p)) {
        int wordEnd = p;
        while (wordEnd < l && s[static_cast<size_t>(wordEnd)] == ' ') ++wordEnd;
        while (wordEnd < l && s[static_cast<size_t>(wordEnd)] != ' ' && !brk(wordEnd)) ++wordEnd;
        if (wordEnd - start > size.x) break;
        lastFit = p = wordEnd;
      }
      int end = lastFit;
      // A word of 10 letters in a width of 8 is cut into 8 and 2; without the cut, p would stay
      // where it is and the rest would never be drawn.
      if (end == start && p < l && !brk(p)) end = p = std::min(l, start + size.x);  // a word longer than the line
      p = end;
      int width = end - start;
      int x = center ? (size.x - width) / 2 : 0;
      b.MoveBuf(x, reinterpret_cast<const uint8_t*>(s.data()) + start, color, width);
      while (p < l && s[static_cast<size_t>(p)] == ' ') ++p;
      // One row uses up one line break, so two breaks in a row leave an empty row.
      if (p < l && brk(p)) {
        center = false;
        // CR followed by LF is a single break; either one alone counts too.
        if (s[static_cast<size_t>(p)] == 13 && p + 1 < l && s[static_cast<size_t>(p + 1)] == 10) ++p;
        ++p;
      }
    }
    WriteLine(0, y, size.x, 1, b);
  }
}

// ---- Label ----
TLabel::TLabel(const TRect& bounds, std::string aText, TView* aLink)
    : TStaticText(bounds, std::move(aText)), link(aLink) {
  options |= ofPreProcess | ofPostProcess;
  eventMask |= evBroadcast;
}

const TPalette& TLabel::GetPalette() const {
  static const TPalette p = MakePalette({7, 8, 9, 9});
  return p;
}

void TLabel::Draw() {
  uint16_t color = light ? GetColor(0x0402) : GetColor(0x0301);
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uint8_t>(color & 0xFF), size.x);
  // Column 0 stays free for the marker that shows the lit state when showMarkers is on.
  b.MoveCStr(1, text, color);
  if (showMarkers) b.PutChar(0, light ? 0x10 : ' ');
  WriteLine(0, 0, size.x, 1, b);
}

void TLabel::HandleEvent(TEvent& event) {
  TStaticText::HandleEvent(event);
  if (event.what == evMouseDown) {
    if (link && (link->options & ofSelectable) && !(link->state & sfDisabled)) link->Focus();
    ClearEvent(event);
  } else if (event.what == evKeyDown) {
    bool plain = owner && owner->phase == TGroup::phPostProcess;
    if (HotKeyMatches(*this, text, event, plain)) {
      if (link && (link->options & ofSelectable) && !(link->state & sfDisabled)) link->Focus();
      // The shortcut is used up even when the linked view cannot take the focus.
      ClearEvent(event);
    }
  } else if (event.what == evBroadcast &&
             (event.message.command == cmReceivedFocus || event.message.command == cmReleasedFocus)) {
    // Looks at the linked view's own state, not at who sent the message, so focus changes between
    // other views cause no redraw.
    bool l = link && (link->state & sfFocused);
    if (l != light) {
      light = l;
      DrawView();
    }
  }
}

// ---- Cluster ----
TCluster::TCluster(const TRect& bounds, std::vector<std::string> items) : TView(bounds), strings(std::move(items)) {
  options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  ShowCursor();
}

const TPalette& TCluster::GetPalette() const {
  static const TPalette p = MakePalette({16, 17, 18, 18, 31});
  return p;
}

// The record is 2 bytes, so only bits 0 to 15 of value are passed on.
void TCluster::GetData(void* rec) {
  uint16_t v = static_cast<uint16_t>(value);
  std::memcpy(rec, &v, 2);
}

void TCluster::SetData(const void* rec) {
  uint16_t v;
  std::memcpy(&v, rec, 2);
  value = v;
  DrawView();
}

// Bit i of mask stands for item i: 0x5 switches items 0 and 2.
void TCluster::SetButtonState(uint32_t mask, bool enable) {
  if (enable) enableMask |= mask;
  else enableMask &= ~mask;
  DrawView();
}

void TCluster::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & sfSelected) DrawView();
}

// Items fill a column downwards before the next one starts. A column is as wide as its longest
// text plus 6, five of them for the box. With 2 rows and texts of 4, 6 and 3 characters, item 2
// starts at column 12.
int TCluster::Column(int item) const {
  const int rows = std::max(1, size.y);
  int col = 0, width = 0;
  for (int i = 0; i < static_cast<int>(strings.size()); ++i) {
    if (i % rows == 0) {
      col += width;
      width = 0;
      if (i / rows == item / rows) return col;
    }
    width = std::max(width, CStrLen(strings[static_cast<size_t>(i)]) + 6);
  }
  return col;
}

int TCluster::FindSel(TPoint p) const {
  if (!GetExtent().Contains(p)) return -1;
  const int rows = std::max(1, size.y);
  // Goes backwards so that the rightmost column starting at or before p.x is found first; going
  // forwards, column 0 would always win.
  for (int i = static_cast<int>(strings.size()) - 1; i >= 0; --i) {
    if (Row(i) == p.y && Column(i) <= p.x) {
      int c = i / rows;
      // Take the item of the column that holds p.x.
      for (int j = i; j >= 0; j -= rows)
        if (j / rows == c) return j;
    }
  }
  return -1;
}

void TCluster::DrawMultiBox(std::string_view icon, std::string_view marker) {
  const uint16_t cNorm = GetColor(0x0301);
  const uint16_t cSel = GetColor(0x0402);
  const uint16_t cDis = GetColor(0x0505);
  for (int y = 0; y < size.y; ++y) {
    TDrawBuffer b;
    b.MoveChar(0, ' ', static_cast<uint8_t>(cNorm & 0xFF), size.x);
    for (int i = y; i < static_cast<int>(strings.size()); i += std::max(1, size.y)) {
      if (Row(i) != y) continue;
      int col = Column(i);
      uint16_t color = !ButtonState(i) ? cDis : (i == sel && (state & sfSelected)) ? cSel : cNorm;
      b.MoveChar(col, ' ', static_cast<uint8_t>(color & 0xFF), CStrLen(strings[static_cast<size_t>(i)]) + 5);
      b.MoveStr(col, icon, static_cast<uint8_t>(color & 0xFF));
      // The icon's third character is the box's inside; marker holds the sign for "off" first and
      // for "on" second.
      b.PutChar(col + 2, static_cast<uint8_t>(marker[Mark(i) ? 1 : 0]));
      b.MoveCStr(col + 5, strings[static_cast<size_t>(i)], color);
      if (showMarkers && (state & sfSelected) && i == sel) {
        b.PutChar(col, 0x10);
        b.PutChar(col + CStrLen(strings[static_cast<size_t>(i)]) + 5, 0x11);
      }
    }
    WriteLine(0, y, size.x, 1, b);
  }
  // The cursor stands inside the box of the current item.
  SetCursor(Column(sel) + 2, Row(sel));
}

void TCluster::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (!(options & ofSelectable)) return;
  const int n = static_cast<int>(strings.size());
  if (event.what == evMouseDown) {
    int i = FindSel(MakeLocal(event.mouse.where));
    if (i >= 0 && ButtonState(i)) {
      sel = i;
      DrawView();
    }
    // Waits until the button is released; event then holds the place of the release.
    while (MouseEvent(event, evMouseMove | evMouseAuto)) {
    }
    int j = FindSel(MakeLocal(event.mouse.where));
    // The item changes only when press and release hit the same one, so dragging away cancels the
    // click.
    if (j >= 0 && j == i && ButtonState(j)) {
      Press(j);
      DrawView();
    }
    ClearEvent(event);
    return;
  }
  // With no items, the remainder by n in move would divide by zero.
  if (event.what != evKeyDown || n == 0) return;
  // Steps to the next enabled item, wrapping round at the ends. It tries n times at most, which
  // brings it back to the start if no item on its way is enabled. False means the cluster has no
  // focus, and the key may still be a shortcut.
  auto move = [&](int delta) {
    if (!(state & sfFocused)) return false;
    int s = sel;
    for (int k = 0; k < n; ++k) {
      s = (s + delta + n) % n;
      if (ButtonState(s)) break;
    }
    sel = s;
    MovedTo(sel);
    DrawView();
    ClearEvent(event);
    return true;
  };
  const int rows = std::max(1, size.y);
  switch (event.keyDown.keyCode) {
    case kbUp:
      if (move(-1)) return;
      break;
    case kbDown:
      if (move(1)) return;
      break;
    case kbLeft:
      // Moves one column to the side, or one item when there is a single column. As rows is less
      // than n here, s + delta + n cannot go negative.
      if (move(n > rows ? -rows : -1)) return;
      break;
    case kbRight:
      if (move(n > rows ? rows : 1)) return;
      break;
    default:
      break;
  }
  for (int i = 0; i < n; ++i) {
    bool plain = (owner && owner->phase == TGroup::phPostProcess) || (state & sfFocused);
    if (ButtonState(i) && HotKeyMatches(*this, strings[static_cast<size_t>(i)], event, plain)) {
      // If the focus is refused, the selection and value stay as they are, but the key is still
      // used up.
      if (Focus()) {
        sel = i;
        MovedTo(sel);
        Press(sel);
        DrawView();
      }
      ClearEvent(event);
      return;
    }
  }
  if ((state & sfFocused) && event.keyDown.charCode == ' ') {
    Press(sel);
    DrawView();
    ClearEvent(event);
  }
}

void TRadioButtons::Draw() {
  const char marker[2] = {' ', static_cast<char>(0x07)};
  DrawMultiBox(" ( ) ", std::string_view(marker, 2));
}

void TRadioButtons::SetData(const void* rec) {
  TCluster::SetData(rec);
  // For radio buttons value is the number of the chosen item, not a set of bits: a record of 2
  // puts the selection on the third item.
  sel = static_cast<int>(value);
}

}  // namespace kade::tv
