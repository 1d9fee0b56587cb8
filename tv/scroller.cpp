/*
 * Turns mouse, wheel and key input into scroll bar values and keeps a scroller's offset in step
 * with them. Input to a bar ends in SetParams, which clamps the value, redraws the bar and
 * broadcasts through its owner; a scroller that recognises one of its own bars in that broadcast
 * copies the bar values into delta and redraws. In the other direction, the scroller pushes new
 * ranges into its bars when its limit or size changes. The bars therefore lead and delta follows,
 * except on an axis without a bar.
 */
#include "tv/scroller.h"

#include <algorithm>

#include "tv/window.h"

namespace kade::tv {

namespace {
constexpr int kWheelLines = 3;
}

// ---- Scroll bar ----------------------------------------------------------------------------

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
  eventMask |= evMouseWheel;
  if (Vertical()) {
    // Both x edges follow the owner's right side, so the bar stays one column wide; only its lower
    // end stretches with the height.
    growMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
    chars_ = {'\x1E', '\x1F', '\xB1', '\xFE'};
  } else {
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    chars_ = {'\x11', '\x10', '\xB1', '\xFE'};
  }
}

const TPalette& TScrollBar::GetPalette() const {
  static const TPalette p = MakePalette({4, 5, 5});
  return p;
}

int TScrollBar::IndicatorPos() const {
  // Length - 2 cells lie between the arrows, which makes Length - 3 steps from the first to the
  // last. With length 10 and range 0..100, value 50 gives (50 * 7 + 50) / 100 = 4, so cell 5;
  // value 100 gives cell 8.
  const int span = Length() - 3;
  // Also keeps the division below away from a zero range.
  if (maxVal <= minVal || span <= 0) return 1;
  long long range = static_cast<long long>(maxVal) - minVal;
  return 1 + static_cast<int>(((static_cast<long long>(value) - minVal) * span + range / 2) / range);
}

void TScrollBar::Draw() {
  const int n = Length();
  if (n <= 0) return;
  const uint8_t cPage = static_cast<uint8_t>(GetColor(1));
  const uint8_t cArrow = static_cast<uint8_t>(GetColor(2));
  const uint8_t cIndicator = static_cast<uint8_t>(GetColor(3));
  TDrawBuffer b;
  b.MoveChar(0, static_cast<uint8_t>(chars_[2]), cPage, n);
  b.MoveChar(0, static_cast<uint8_t>(chars_[0]), cArrow, 1);
  if (n > 1) b.MoveChar(n - 1, static_cast<uint8_t>(chars_[1]), cArrow, 1);
  if (n > 2 && maxVal > minVal) b.MoveChar(IndicatorPos(), static_cast<uint8_t>(chars_[3]), cIndicator, 1);
  if (Vertical()) {
    // The bar is composed as one horizontal run, so a vertical bar writes each cell as its own 1x1
    // block.
    for (int y = 0; y < n; ++y) WriteBuf(0, y, 1, 1, b.data() + y);
  } else {
    WriteLine(0, 0, n, size.y, b);
  }
}

int TScrollBar::PartAt(TPoint local) const {
  const int p = Vertical() ? local.y : local.x;
  const bool v = Vertical();
  // The ends are tested first, so a point before or beyond the bar counts as an arrow.
  if (p <= 0) return v ? sbUpArrow : sbLeftArrow;
  if (p >= Length() - 1) return v ? sbDownArrow : sbRightArrow;
  const int ind = IndicatorPos();
  // With an empty range no indicator is drawn, so its cell counts as part of the page area.
  if (maxVal > minVal && p == ind) return sbIndicator;
  if (p < ind) return v ? sbPageUp : sbPageLeft;
  return v ? sbPageDown : sbPageRight;
}

int TScrollBar::ScrollStep(int part) const {
  switch (part) {
    case sbLeftArrow:
    case sbUpArrow:
      return -arStep;
    case sbRightArrow:
    case sbDownArrow:
      return arStep;
    case sbPageLeft:
    case sbPageUp:
      return -pgStep;
    case sbPageRight:
    case sbPageDown:
      return pgStep;
    default:
      return 0;
  }
}

void TScrollBar::SetParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep) {
  if (aMax < aMin) aMax = aMin;
  aValue = std::clamp(aValue, aMin, aMax);
  const bool moved = aValue != value;
  const bool changed = moved || aMin != minVal || aMax != maxVal;
  // The fields are stored before drawing and broadcasting because receivers read value from the
  // bar. A handler that sets the same value again finds moved false, which ends the recursion. A
  // new range alone redraws without a broadcast.
  value = aValue;
  minVal = aMin;
  maxVal = aMax;
  pgStep = aPgStep;
  arStep = aArStep;
  if (changed) DrawView();
  if (moved) ScrollDraw();
}

void TScrollBar::ScrollDraw() { Message(owner, evBroadcast, cmScrollBarChanged, this); }

void TScrollBar::TrackIndicator(TEvent& event) {
  const int span = Length() - 3;
  do {
    // In a do-while, continue jumps to the condition, so a bar too short to drag still waits for
    // the button's release.
    if (span <= 0) continue;
    TPoint local = MakeLocal(event.mouse.where);
    int p = std::clamp(Vertical() ? local.y : local.x, 1, Length() - 2);
    long long range = static_cast<long long>(maxVal) - minVal;
    // Reverses IndicatorPos with rounding. With length 10 and range 0..100, cell 5 gives (4 * 100
    // + 3) / 7 = 57, and IndicatorPos puts 57 back on cell 5.
    SetValue(minVal + static_cast<int>(((p - 1) * range + span / 2) / span));
  } while (MouseEvent(event, evMouseMove | evMouseAuto));
}

void TScrollBar::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.what) {
    case evMouseDown: {
      const int part = PartAt(MakeLocal(event.mouse.where));
      if (part == sbIndicator) {
        TrackIndicator(event);
      } else {
        SetValue(value + ScrollStep(part));
        // Holding the button repeats the step while the mouse stays on that part.
        while (MouseEvent(event, evMouseAuto | evMouseMove)) {
          // The part is looked up again each time, so paging pauses once the indicator has arrived
          // under the mouse.
          if (event.what == evMouseAuto && MouseInView(event.mouse.where) &&
              PartAt(MakeLocal(event.mouse.where)) == part)
            SetValue(value + ScrollStep(part));
        }
      }
      ClearEvent(event);
      break;
    }
    case evMouseWheel:
      SetValue(value + event.mouse.wheel * kWheelLines * arStep);
      ClearEvent(event);
      break;
    case evKeyDown: {
      // Keeps a bar hidden by ShowBars from taking keys.
      if (!(state & sfVisible)) break;
      int target = value;
      bool handled = true;
      const uint16_t k = event.keyDown.keyCode;
      if (Vertical()) {
        if (k == kbUp) target -= arStep;
        else if (k == kbDown) target += arStep;
        else if (k == kbPgUp) target -= pgStep;
        else if (k == kbPgDn) target += pgStep;
        else if (k == kbCtrlPgUp) target = minVal;
        else if (k == kbCtrlPgDn) target = maxVal;
        else handled = false;
      } else {
        if (k == kbLeft) target -= arStep;
        else if (k == kbRight) target += arStep;
        else if (k == kbCtrlLeft) target -= pgStep;
        else if (k == kbCtrlRight) target += pgStep;
        else if (k == kbHome) target = minVal;
        else if (k == kbEnd) target = maxVal;
        else handled = false;
      }
      if (handled) {
        // SetParams clamps the target, so overshooting is fine. The key is consumed even when the
        // bar is already at its end.
        SetValue(target);
        ClearEvent(event);
      }
      break;
    }
    default:
      break;
  }
}

TScrollBar* StandardScrollBar(TWindow* window, uint16_t options) {
  TRect r = window->GetExtent();
  // For an extent of (0,0)-(80,25) the vertical bar is (79,1)-(80,24) and the horizontal one
  // (2,24)-(78,25).
  if (options & sbVertical) r = TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
  else r = TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
  auto* bar = new TScrollBar(r);
  window->Insert(bar);
  // TGroup offers keys to such views after the focused view, which can therefore consume them
  // first.
  if (options & sbHandleKeyboard) bar->options |= ofPostProcess;
  return bar;
}

// ---- Scroller ------------------------------------------------------------------------------

TScroller::TScroller(const TRect& bounds, TScrollBar* h, TScrollBar* v) : TView(bounds), hScrollBar(h), vScrollBar(v) {
  options |= ofSelectable;
  // TGroup delivers only events named in eventMask; without evBroadcast the scroller would miss
  // its bars' changes.
  eventMask |= evBroadcast | evMouseWheel;
}

const TPalette& TScroller::GetPalette() const {
  static const TPalette p = MakePalette({6, 7});
  return p;
}

void TScroller::UpdateBars() {
  // An area smaller than the view gives a negative maximum, which SetParams raises to 0. A page
  // keeps one old column or row in sight: limit 100 and size 20 give range 0..80 and page step 19.
  if (hScrollBar) hScrollBar->SetParams(hScrollBar->value, 0, limit.x - size.x, std::max(1, size.x - 1), 1);
  if (vScrollBar) vScrollBar->SetParams(vScrollBar->value, 0, limit.y - size.y, std::max(1, size.y - 1), 1);
}

void TScroller::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  UpdateBars();
  // Needed even when no bar value moved, since the visible size may have changed.
  DrawView();
}

void TScroller::SetLimit(int x, int y) {
  limit = {x, y};
  UpdateBars();
}

void TScroller::ScrollTo(int x, int y) {
  if (hScrollBar) hScrollBar->SetValue(x);
  if (vScrollBar) vScrollBar->SetValue(y);
  // With both bars present, their broadcasts have already led to ScrollDraw. An axis without a bar
  // has no one to report it, so delta is set here, no lower than 0.
  if (!hScrollBar || !vScrollBar) {
    TPoint d{hScrollBar ? hScrollBar->value : std::max(0, x), vScrollBar ? vScrollBar->value : std::max(0, y)};
    if (d != delta) {
      delta = d;
      DrawView();
    }
  }
}

void TScroller::ScrollDraw() {
  TPoint d{hScrollBar ? hScrollBar->value : delta.x, vScrollBar ? vScrollBar->value : delta.y};
  if (d != delta) {
    delta = d;
    DrawView();
  }
}

void TScroller::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  // Runs after the base call because ShowBars reads the updated state bits.
  if (aState & (sfActive | sfSelected)) ShowBars();
}

void TScroller::ShowBars() {
  const bool show = (state & sfActive) && (state & sfSelected);
  for (TScrollBar* bar : {hScrollBar, vScrollBar}) {
    if (!bar) continue;
    if (show) bar->Show();
    else bar->Hide();
  }
}

void TScroller::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  // Broadcasts reach other views in the group too, so the sender is compared with this scroller's
  // own bars.
  if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
      (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
    ScrollDraw();
  } else if (event.what == evMouseWheel) {
    if (vScrollBar) vScrollBar->SetValue(vScrollBar->value + event.mouse.wheel * kWheelLines);
    else if (hScrollBar) hScrollBar->SetValue(hScrollBar->value + event.mouse.wheel * kWheelLines);
    ClearEvent(event);
  }
}

}  // namespace kade::tv
