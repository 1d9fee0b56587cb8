/*
 * Implements framed windows: the frame draws the border, title and icons, and turns mouse presses
 * on them into drags or commands. Close and zoom go out as command events carrying the window's
 * address, which the window's own handler later matches against itself. Moving and resizing call
 * the window's drag loop directly. Gaining or losing the selection sets the active state of window
 * and frame and switches the window commands in the program-wide command set.
 */
#include "tv/window.h"

#include <algorithm>

namespace kade::tv {

TPoint TWindow::minWinSize = {16, 6};

namespace {

// Frame glyphs: passive (single), active (double).
struct FrameChars {
  uint8_t tl, tr, bl, br, h, v;
};
constexpr FrameChars kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameChars kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

}  // namespace

// ---- Frame ----
TFrame::TFrame(const TRect& bounds) : TView(bounds) {
  growMode = gfGrowHiX | gfGrowHiY;
  eventMask |= evBroadcast;
}

const TPalette& TFrame::GetPalette() const {
  // Maps into the window's palette: the active border, colour 3, becomes window entry 2, which in
  // window palette 0 is entry 9 of the owner.
  static const TPalette p = MakePalette({1, 1, 2, 2, 3});
  return p;
}

void TFrame::Draw() {
  auto* w = dynamic_cast<TWindow*>(owner);
  // While being dragged, a window is drawn with the passive glyphs and colours and without icons.
  const bool active = (state & sfActive) && !(state & sfDragging);
  const uint8_t cFrame = static_cast<uint8_t>(GetColor(active ? 3 : 1));
  const uint8_t cIcon = static_cast<uint8_t>(GetColor(5));
  const uint8_t cTitle = static_cast<uint8_t>(GetColor(active ? 4 : 2));
  const FrameChars& f = active ? kDouble : kSingle;
  const uint8_t flags = w ? w->flags : 0;
  TDrawBuffer b;
  // Top row: corners, title in the middle, icons.
  b.MoveChar(0, f.h, cFrame, size.x);
  b.PutChar(0, f.tl);
  b.PutChar(size.x - 1, f.tr);
  if (w) {
    // Leaves room for corners and icons, and four more columns for a one-digit number. At width 30
    // with a number the limit is 16; a six-letter title starts at column 12, with blanks at 11 and
    // 18.
    int maxTitle = size.x - 10;
    if (w->number != wnNoNumber && w->number < 10) maxTitle -= 4;
    const std::string& t = w->GetTitle(maxTitle);
    if (!t.empty() && maxTitle > 0) {
      int l = std::min<int>(static_cast<int>(t.size()), maxTitle);
      int x = (size.x - l) / 2;
      b.MoveChar(x - 1, ' ', cTitle, 1);
      b.MoveStr(x, std::string_view(t).substr(0, static_cast<size_t>(l)), cTitle);
      b.MoveChar(x + l, ' ', cTitle, 1);
    }
    if (w->number != wnNoNumber && w->number < 10) {
      int x = size.x - 3;
      // Moves the digit left of the zoom icon, which takes columns size.x - 5 to size.x - 3.
      if (flags & wfZoom) x -= 4;
      b.PutChar(x, static_cast<uint8_t>('0' + w->number));
    }
    if (active) {
      if (flags & wfClose) {
        b.MoveChar(2, '[', cFrame, 1);
        b.MoveChar(3, 0xFE, cIcon, 1);
        b.MoveChar(4, ']', cFrame, 1);
      }
      if (flags & wfZoom) {
        TPoint mn, mx;
        w->SizeLimits(mn, mx);
        b.MoveChar(size.x - 5, '[', cFrame, 1);
        // The glyph changes at full size, the same test by which Zoom decides to restore.
        b.MoveChar(size.x - 4, w->size == mx ? 0x12 : 0x18, cIcon, 1);
        b.MoveChar(size.x - 3, ']', cFrame, 1);
      }
    }
  }
  WriteLine(0, 0, size.x, 1, b);
  // Sides with the interior blank.
  TDrawBuffer m;
  m.MoveChar(0, ' ', cFrame, size.x);
  m.PutChar(0, f.v);
  m.PutChar(size.x - 1, f.v);
  if (size.y > 2) WriteLine(0, 1, size.x, size.y - 2, m);
  // Bottom row, with the resize corner when the window can grow.
  TDrawBuffer e;
  e.MoveChar(0, f.h, cFrame, size.x);
  e.PutChar(0, f.bl);
  e.PutChar(size.x - 1, f.br);
  // These two cells are the ones HandleEvent accepts as the resize corner.
  if (active && (flags & wfGrow) && size.x > 4) {
    e.MoveChar(size.x - 2, 0xC4, cIcon, 1);
    e.MoveChar(size.x - 1, 0xD9, cIcon, 1);
  }
  if (size.y > 1) WriteLine(0, size.y - 1, size.x, 1, e);
}

void TFrame::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & (sfActive | sfDragging)) DrawView();
}

void TFrame::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  auto* w = dynamic_cast<TWindow*>(owner);
  if (!w || event.what != evMouseDown) return;
  TPoint p = MakeLocal(event.mouse.where);
  const uint8_t flags = w->flags;
  // Both column bounds are inclusive and must match the cells Draw uses for the icon.
  auto trackIcon = [&](int x0, int x1) {
    // The command goes out when the button is let go over the icon.
    bool over = true;
    while (MouseEvent(event, evMouseMove | evMouseAuto)) {
      TPoint q = MakeLocal(event.mouse.where);
      over = q.y == 0 && q.x >= x0 && q.x <= x1;
    }
    // MouseEvent returns false with the mouse-up in event, so only the release position counts;
    // sliding off the icon and back still triggers it.
    TPoint q = MakeLocal(event.mouse.where);
    over = q.y == 0 && q.x >= x0 && q.x <= x1;
    return over;
  };
  // Posts the command instead of acting on it, because closing deletes the window together with
  // this frame while the frame's handler is still running.
  auto send = [&](uint16_t command) {
    event.what = evCommand;
    event.message.command = command;
    event.message.infoPtr = owner;
    PutEvent(event);
    ClearEvent(event);
  };
  // The order matters: icons are tested first, then a double click, and only what remains of the
  // top row starts a move.
  if (p.y == 0) {
    if ((state & sfActive) && (flags & wfClose) && p.x >= 2 && p.x <= 4) {
      if (trackIcon(2, 4)) send(cmClose);
      ClearEvent(event);
      return;
    }
    if ((flags & wfZoom) && ((state & sfActive) && p.x >= size.x - 5 && p.x <= size.x - 3)) {
      if (trackIcon(size.x - 5, size.x - 3)) send(cmZoom);
      ClearEvent(event);
      return;
    }
    if ((flags & wfZoom) && event.mouse.doubleClick) {
      send(cmZoom);
      return;
    }
    if (flags & wfMove) {
      TPoint mn, mx;
      w->SizeLimits(mn, mx);
      TRect limits = w->owner ? w->owner->GetExtent() : TRect(0, 0, 80, 25);
      w->DragView(event, dmDragMove | w->dragMode, limits, mn, mx);
      ClearEvent(event);
    }
    return;
  }
  if ((state & sfActive) && (flags & wfGrow) && p.y == size.y - 1 && p.x >= size.x - 2) {
    TPoint mn, mx;
    w->SizeLimits(mn, mx);
    TRect limits = w->owner ? w->owner->GetExtent() : TRect(0, 0, 80, 25);
    w->DragView(event, dmDragGrow | w->dragMode, limits, mn, mx);
    ClearEvent(event);
  }
}

// ---- Window ----
TWindow::TWindow(const TRect& bounds, std::string aTitle, short aNumber)
    : TGroup(bounds), zoomRect(GetBounds()), number(aNumber), title(std::move(aTitle)) {
  state |= sfShadow;
  options |= ofSelectable | ofTopSelect;
  growMode = gfGrowAll | gfGrowRel;
  // During construction this runs TWindow's version even if a derived class has its own. Being
  // inserted first, the frame lies behind the views added later with Insert.
  frame = InitFrame(GetExtent());
  if (frame) Insert(frame);
}

// The frame still exists here, since the group's destructor runs after this body, so SetState can
// still reach it.
TWindow::~TWindow() {
  // Out of the owner while still a window, so losing the selection gives back the window
  // commands.
  if (owner) owner->Remove(this);
}

TFrame* TWindow::InitFrame(const TRect& bounds) { return new TFrame(bounds); }

// The width is ignored; the frame cuts the title itself.
const std::string& TWindow::GetTitle(int) { return title; }

const TPalette& TWindow::GetPalette() const {
  static const TPalette p[3] = {
      MakePalette({8, 9, 10, 11, 12, 13, 14, 15}),
      MakePalette({16, 17, 18, 19, 20, 21, 22, 23}),
      MakePalette({24, 25, 26, 27, 28, 29, 30, 31}),
  };
  // A number outside 0 to 2, as a loaded record may hold, falls back to the nearest palette.
  return p[std::clamp<int>(palette, 0, 2)];
}

// The window may be gone on return, so callers must not touch it afterwards.
void TWindow::Close() {
  if (Valid(cmClose)) delete this;
}

void TWindow::Zoom() {
  TPoint mn, mx;
  SizeLimits(mn, mx);
  // Only the size is compared. The old bounds are saved just before enlarging, so a window of 40
  // by 12 fills the limits on the first call and returns to its place on the second.
  if (size != mx) {
    zoomRect = GetBounds();
    Locate(TRect(0, 0, mx.x, mx.y));
  } else {
    Locate(zoomRect);
  }
}

void TWindow::SizeLimits(TPoint& min, TPoint& max) {
  TView::SizeLimits(min, max);
  min = minWinSize;
}

void TWindow::HandleEvent(TEvent& event) {
  // The views inside go first; the window acts only on an event they have not cleared.
  TGroup::HandleEvent(event);
  if (event.what == evCommand) {
    switch (event.message.command) {
      case cmResize:
        if (flags & (wfMove | wfGrow)) {
          TPoint mn, mx;
          SizeLimits(mn, mx);
          TRect limits = owner ? owner->GetExtent() : TRect(0, 0, 80, 25);
          // The flag bits go straight into the drag mode, so wfMove and wfGrow must equal
          // dmDragMove and dmDragGrow.
          uint8_t mode = static_cast<uint8_t>(dragMode | (flags & (wfMove | wfGrow)));
          DragView(event, mode, limits, mn, mx);
          ClearEvent(event);
        }
        break;
      case cmClose:
        // A null infoPtr addresses whichever window receives the command; otherwise it must name
        // this one.
        if ((flags & wfClose) && (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
          // Cleared before Close, because no member may be used once the window has deleted
          // itself.
          ClearEvent(event);
          if (!(state & sfModal)) {
            Close();
          } else {
            // A modal window is still being executed, so it is asked to cancel rather than deleted
            // here.
            event.what = evCommand;
            event.message.command = cmCancel;
            event.message.infoPtr = nullptr;
            PutEvent(event);
            ClearEvent(event);
          }
        }
        break;
      case cmZoom:
        if ((flags & wfZoom) && (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
          Zoom();
          ClearEvent(event);
        }
        break;
      default:
        break;
    }
  } else if (event.what == evKeyDown) {
    if (event.keyDown.keyCode == kbTab) {
      // False moves in insertion order, from the last view round to the first.
      SelectNext(false);
      ClearEvent(event);
    } else if (event.keyDown.keyCode == kbShiftTab) {
      SelectNext(true);
      ClearEvent(event);
    }
  } else if (event.what == evBroadcast && event.message.command == cmSelectWindowNum &&
             reinterpret_cast<intptr_t>(event.message.infoPtr) == number && (options & ofSelectable)) {
    Select();
    ClearEvent(event);
  }
}

void TWindow::SetState(uint16_t aState, bool enable) {
  TGroup::SetState(aState, enable);
  if (aState & sfSelected) {
    // Calls this method again, but without sfSelected, so it does not recurse further.
    SetState(sfActive, enable);
    if (frame) frame->SetState(sfActive, enable);
    // The command set is shared by all windows, so the old window must be deselected before the
    // new one is selected, or it would switch off the new one's commands. Change flags only while
    // unselected, so that the same commands are enabled and disabled.
    std::vector<uint16_t> cmds{cmNext, cmPrev};
    if (flags & (wfGrow | wfMove)) cmds.push_back(cmResize);
    if (flags & wfClose) cmds.push_back(cmClose);
    if (flags & wfZoom) cmds.push_back(cmZoom);
    for (uint16_t c : cmds) {
      if (enable) EnableCommand(c);
      else DisableCommand(c);
    }
  }
}

}  // namespace kade::tv
