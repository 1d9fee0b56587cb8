/*
 * Keeps a focus and a top row over a numbered range of items and draws the rows that fit.
 * FocusItemNum brings both numbers into range, and SetRange, ChangeBounds and FocusItem go through
 * it before they redraw. With a scroll bar, FocusItem also sets the bar to the focused item, and a
 * change of the bar comes back as a broadcast that moves the focus. TStringListViewer supplies the
 * texts from its own vector.
 */
#include "tv/listview.h"

#include <algorithm>

namespace kade::tv {

TListViewer::TListViewer(const TRect& bounds, TScrollBar* bar) : TView(bounds), vScrollBar(bar) {
  options |= ofSelectable | ofFirstClick;
  eventMask |= evBroadcast | evMouseWheel;
  if (vScrollBar) vScrollBar->SetParams(0, 0, 0, std::max(1, size.y - 1), 1);
}

const TPalette& TListViewer::GetPalette() const {
  // Normal (active and inactive alike), focused, selected, divider: an empty row of a list
  // without the focus has the normal colour, not the focused one.
  static const TPalette p = MakePalette({26, 26, 27, 28, 29});
  return p;
}

void TListViewer::SetRange(int aRange) {
  range = std::max(0, aRange);
  // The focus is pulled into the new range before the bar gets it: with focused 7 and a new range
  // of 4 it becomes 3, which is also the bar's new maximum.
  if (focused >= range) focused = std::max(0, range - 1);
  if (vScrollBar) vScrollBar->SetParams(focused, 0, std::max(0, range - 1), std::max(1, size.y - 1), 1);
  FocusItemNum(focused);
  DrawView();
}

void TListViewer::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  if (vScrollBar) vScrollBar->SetStep(std::max(1, size.y - 1), 1);
  FocusItemNum(focused);
  DrawView();
}

void TListViewer::Draw() {
  // Both bits must be set. Otherwise no row gets the focused colour, and the focused item shows
  // through IsSelected instead.
  const bool active = (state & (sfSelected | sfActive)) == (sfSelected | sfActive);
  const uint8_t cNormal = static_cast<uint8_t>(GetColor(active ? 1 : 2));
  const uint8_t cFocused = static_cast<uint8_t>(GetColor(3));
  const uint8_t cSelected = static_cast<uint8_t>(GetColor(4));
  for (int y = 0; y < size.y; ++y) {
    const int item = topItem + y;
    uint8_t color = cNormal;
    if (item < range) {
      if (active && item == focused) color = cFocused;
      else if (IsSelected(item)) color = cSelected;
    }
    TDrawBuffer b;
    b.MoveChar(0, ' ', color, size.x);
    if (item < range) {
      std::string text = GetText(item, std::max(0, size.x - 1));
      // GetText may return more than it was asked for. Column 0 stays blank, so the text has
      // size.x - 1 columns.
      if (static_cast<int>(text.size()) > size.x - 1) text.resize(static_cast<size_t>(std::max(0, size.x - 1)));
      b.MoveStr(1, text, color);
    }
    WriteLine(0, y, size.x, 1, b);
  }
  if (active && focused >= topItem && focused < topItem + size.y) SetCursor(1, focused - topItem);
}

// Scrolls no further than needed: with 5 rows, 20 items and topItem 0, item 7 gives topItem 7 - 5
// + 1 = 3, so rows 3 to 7 show. The last clamp closes the gap at the bottom after the range
// shrinks or the view grows.
void TListViewer::FocusItemNum(int item) {
  if (range == 0) {
    focused = 0;
    topItem = 0;
    return;
  }
  focused = std::clamp(item, 0, range - 1);
  if (focused < topItem) topItem = focused;
  else if (focused >= topItem + size.y) topItem = focused - size.y + 1;
  topItem = std::clamp(topItem, 0, std::max(0, range - size.y));
}

void TListViewer::FocusItem(int item) {
  FocusItemNum(item);
  // focused is already settled here, so a cmScrollBarChanged for this value finds nothing to do in
  // HandleEvent.
  if (vScrollBar) vScrollBar->SetValue(focused);
  DrawView();
}

void TListViewer::SelectItem(int item) {
  FocusItem(item);
  Message(owner, evBroadcast, cmListItemSelected, this);
}

void TListViewer::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & (sfSelected | sfActive | sfFocused)) DrawView();
}

void TListViewer::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.what) {
    case evMouseDown: {
      // Read before the loop, because MouseEvent overwrites event.
      const bool twice = event.mouse.doubleClick;
      do {
        TPoint p = MakeLocal(event.mouse.where);
        int item = topItem + p.y;
        // Holding the button above or below the list moves the focus one item past the edge on
        // each event, which scrolls the list.
        if (p.y < 0) item = topItem - 1;
        else if (p.y >= size.y) item = topItem + size.y;
        if (item != focused && range > 0) FocusItem(item);
      } while (MouseEvent(event, evMouseMove | evMouseAuto));
      if (twice && range > 0) SelectItem(focused);
      ClearEvent(event);
      break;
    }
    case evMouseWheel:
      FocusItem(focused + 3 * event.mouse.wheel);
      ClearEvent(event);
      break;
    case evKeyDown: {
      if (!(state & sfFocused)) break;
      int target = focused;
      switch (event.keyDown.keyCode) {
        case kbUp:
          --target;
          break;
        case kbDown:
          ++target;
          break;
        case kbPgUp:
          target -= size.y;
          break;
        case kbPgDn:
          target += size.y;
          break;
        case kbHome:
          // Home and End stay within the visible rows; Ctrl-PgUp and Ctrl-PgDn go to the ends of
          // the range.
          target = topItem;
          break;
        case kbEnd:
          target = topItem + size.y - 1;
          break;
        case kbCtrlPgUp:
          target = 0;
          break;
        case kbCtrlPgDn:
          target = range - 1;
          break;
        default:
          if (event.keyDown.charCode == ' ' && range > 0) {
            SelectItem(focused);
            ClearEvent(event);
          }
          // Other keys leave without being cleared, so they remain for other views.
          return;
      }
      FocusItem(target);
      ClearEvent(event);
      break;
    }
    case evBroadcast:
      // The test for a null bar matters: without a bar, a broadcast with a null infoPtr would
      // match it.
      if (event.message.command == cmScrollBarChanged && event.message.infoPtr == vScrollBar && vScrollBar &&
          vScrollBar->value != focused)
        FocusItem(vScrollBar->value);
      break;
    default:
      break;
  }
}

TStringListViewer::TStringListViewer(const TRect& bounds, TScrollBar* bar, std::vector<std::string> items)
    : TListViewer(bounds, bar) {
  NewList(std::move(items));
}

void TStringListViewer::NewList(std::vector<std::string> items) {
  items_ = std::move(items);
  // SetRange keeps the old focus where it can, so a new list has to reset it first.
  focused = 0;
  topItem = 0;
  SetRange(static_cast<int>(items_.size()));
}

std::string TStringListViewer::GetText(int item, int maxLen) {
  if (item < 0 || item >= static_cast<int>(items_.size())) return {};
  return items_[static_cast<size_t>(item)].substr(0, static_cast<size_t>(std::max(0, maxLen)));
}

}  // namespace kade::tv
