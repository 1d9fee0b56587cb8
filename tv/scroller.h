// Scroll bars and the scroller: a view that shows a window onto a larger area and follows
// its two scroll bars.
//
// A scroll bar holds a value between a minimum and a maximum. It is vertical when it is
// one column wide, horizontal otherwise. The mouse steps it by its arrows (repeating while
// the button is held), pages it by the areas beside the indicator, drags the indicator, and
// a wheel turn over it moves it by three steps. A bar with ofPostProcess (a window's
// standard bars, StandardScrollBar) also takes the keys of its direction from the focused
// view: Up, Down, PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn for a vertical bar; Left, Right,
// Ctrl-Left, Ctrl-Right, Home, End for a horizontal one. Every change of the value redraws
// the bar and tells its owner with the broadcast cmScrollBarChanged (infoPtr: the bar).
//
// A scroller's delta is the top-left cell of the area it shows, and its limit the size of
// the whole area; the bars run from 0 to limit - size. A wheel turn over the scroller moves
// it three lines. Its colours are entries 6 (normal) and 7 (selected) of its owner.
#pragma once

#include <cstdint>
#include <string>

#include "tv/views.h"

namespace kade::tv {

class TWindow;

// Parts of a scroll bar, as ScrollStep receives them.
// clang-format off
enum ScrollPart { sbLeftArrow, sbRightArrow, sbPageLeft, sbPageRight, sbUpArrow, sbDownArrow,
                  sbPageUp, sbPageDown, sbIndicator };
// clang-format on

// Options of StandardScrollBar.
constexpr uint16_t sbHorizontal = 0x0000, sbVertical = 0x0001, sbHandleKeyboard = 0x0002;

class TScrollBar : public TView {
 public:
  explicit TScrollBar(const TRect& bounds);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  const TPalette& GetPalette() const override;

  // Called after the value changed (the bar is drawn already): tells the owner.
  virtual void ScrollDraw();
  // How far a click on part moves the value (negative towards the minimum).
  virtual int ScrollStep(int part) const;

  // The value is kept inside [min, max]; max below min is taken as min.
  void SetParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
  void SetRange(int aMin, int aMax) { SetParams(value, aMin, aMax, pgStep, arStep); }
  void SetStep(int aPgStep, int aArStep) { SetParams(value, minVal, maxVal, aPgStep, aArStep); }
  void SetValue(int aValue) { SetParams(aValue, minVal, maxVal, pgStep, arStep); }

  bool Vertical() const { return size.x == 1; }
  // The indicator's cell along the bar (1 .. length - 2).
  int IndicatorPos() const;

  int value = 0;
  int minVal = 0;
  int maxVal = 0;
  int pgStep = 1;
  int arStep = 1;

 private:
  int Length() const { return Vertical() ? size.y : size.x; }
  // The part under a local point.
  int PartAt(TPoint local) const;
  void TrackIndicator(TEvent& event);
  std::string chars_;  // arrow towards the minimum, arrow towards the maximum, page, indicator
};

// A scroll bar along a window's right edge (sbVertical) or bottom edge, inside its frame,
// inserted into the window; with sbHandleKeyboard it also takes the keys of its direction.
TScrollBar* StandardScrollBar(TWindow* window, uint16_t options);

class TScroller : public TView {
 public:
  TScroller(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar);

  void ChangeBounds(const TRect& bounds) override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  const TPalette& GetPalette() const override;

  // The bars moved: take their values as the new delta and redraw.
  virtual void ScrollDraw();
  void ScrollTo(int x, int y);
  void SetLimit(int x, int y);

  TPoint delta;
  TPoint limit;
  TScrollBar* hScrollBar;
  TScrollBar* vScrollBar;

 protected:
  // Sets the bars' ranges and steps from limit and size.
  void UpdateBars();
  // Shows the bars while the scroller is selected in an active window and hides them
  // otherwise, so a window in the back shows no scroll bars.
  void ShowBars();
};

}  // namespace kade::tv
