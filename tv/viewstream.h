// The stored data of the framework's views, as views that travel through object streams
// (the desktop file) write it before their own fields. Layouts in docs/formats/dsk.md.
#pragma once

#include <cstdint>
#include <string>

#include "tv/objstream.h"
#include "tv/scroller.h"
#include "tv/window.h"

namespace kade::tv {

// What every view stores: bounds, grow and drag mode, options, help context and the state
// bits that outlive a run (visible, shadow, disabled).
struct ViewData {
  TRect bounds;
  uint8_t growMode = 0;
  uint8_t dragMode = 0;
  uint16_t options = 0;
  uint16_t helpCtx = 0;
  uint16_t state = sfVisible;
};
void StoreViewData(TStream& s, const TView& v);
ViewData LoadViewData(TStream& s);
// Gives a freshly built view the loaded data.
void ApplyViewData(TView& v, const ViewData& d);

// A window: its view data, then flags, the zoom rectangle, number, palette and title.
struct WindowData {
  ViewData view;
  uint8_t flags = 0;
  TRect zoomRect;
  int16_t number = 0;
  int16_t palette = 0;
  std::string title;
};
void StoreWindowData(TStream& s, const TWindow& w);
WindowData LoadWindowData(TStream& s);
void ApplyWindowData(TWindow& w, const WindowData& d);

// A scroller: its view data, then delta and limit.
struct ScrollerData {
  ViewData view;
  TPoint delta;
  TPoint limit;
};
void StoreScrollerData(TStream& s, const TScroller& v);
ScrollerData LoadScrollerData(TStream& s);

}  // namespace kade::tv
