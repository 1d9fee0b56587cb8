/*
 * Saves the lasting settings of views, windows and scrollers to an object stream and reads them
 * back. Loading fills a plain struct first, which for views and windows an apply function then
 * copies into a live object. Window and scroller records start with the view record. No tags or
 * lengths are written between the fields here, so each load function must read the same widths in
 * the same order as its store function.
 */
#include "tv/viewstream.h"

namespace kade::tv {

namespace {

// Used on saving, loading and applying, so focus, selection and other run-time bits neither reach
// the live view from a file nor get lost.
constexpr uint16_t kStoredState = sfVisible | sfShadow | sfDisabled;

void StoreRect(TStream& s, const TRect& r) {
  s.WriteI16(static_cast<int16_t>(r.a.x));
  s.WriteI16(static_cast<int16_t>(r.a.y));
  s.WriteI16(static_cast<int16_t>(r.b.x));
  s.WriteI16(static_cast<int16_t>(r.b.y));
}

TRect LoadRect(TStream& s) {
  // Separate declarators are read left to right; as arguments of one call the four reads would
  // have no fixed order.
  int ax = s.ReadI16(), ay = s.ReadI16(), bx = s.ReadI16(), by = s.ReadI16();
  return TRect(ax, ay, bx, by);
}

// Scroll positions are 32-bit: a BBS log has far more than 32767 lines.
void StorePoint(TStream& s, TPoint p) {
  s.WriteI32(p.x);
  s.WriteI32(p.y);
}

TPoint LoadPoint(TStream& s) {
  int x = s.ReadI32(), y = s.ReadI32();
  return {x, y};
}

}  // namespace

void StoreViewData(TStream& s, const TView& v) {
  StoreRect(s, v.GetBounds());
  s.WriteU8(v.growMode);
  s.WriteU8(v.dragMode);
  s.WriteU16(v.options);
  s.WriteU16(v.helpCtx);
  s.WriteU16(static_cast<uint16_t>(v.state & kStoredState));
}

ViewData LoadViewData(TStream& s) {
  ViewData d;
  d.bounds = LoadRect(s);
  d.growMode = s.ReadU8();
  d.dragMode = s.ReadU8();
  d.options = s.ReadU16();
  d.helpCtx = s.ReadU16();
  d.state = static_cast<uint16_t>(s.ReadU16() & kStoredState);
  // A view with no size or an inverted rectangle is broken data.
  if (s.ok() && (d.bounds.b.x < d.bounds.a.x || d.bounds.b.y < d.bounds.a.y)) s.Error(stReadError, 0);
  return d;
}

void ApplyViewData(TView& v, const ViewData& d) {
  v.SetBounds(d.bounds);
  v.growMode = d.growMode;
  v.dragMode = d.dragMode;
  v.options = d.options;
  v.helpCtx = d.helpCtx;
  // Example: live state 0x021 and loaded 0x009 give 0x029; the selected bit 0x020 stays.
  v.state = static_cast<uint16_t>((v.state & ~kStoredState) | d.state);
}

void StoreWindowData(TStream& s, const TWindow& w) {
  StoreViewData(s, w);
  s.WriteU8(w.flags);
  StoreRect(s, w.zoomRect);
  s.WriteI16(w.number);
  s.WriteI16(w.palette);
  s.WriteString(w.title);
}

WindowData LoadWindowData(TStream& s) {
  WindowData d;
  d.view = LoadViewData(s);
  d.flags = s.ReadU8();
  d.zoomRect = LoadRect(s);
  d.number = s.ReadI16();
  d.palette = s.ReadI16();
  d.title = s.ReadString();
  return d;
}

void ApplyWindowData(TWindow& w, const WindowData& d) {
  ApplyViewData(w, d.view);
  w.flags = d.flags;
  w.zoomRect = d.zoomRect;
  w.number = d.number;
  w.palette = d.palette;
  w.title = d.title;
}

void StoreScrollerData(TStream& s, const TScroller& v) {
  StoreViewData(s, v);
  StorePoint(s, v.delta);
  StorePoint(s, v.limit);
}

ScrollerData LoadScrollerData(TStream& s) {
  ScrollerData d;
  d.view = LoadViewData(s);
  d.delta = LoadPoint(s);
  d.limit = LoadPoint(s);
  return d;
}

}  // namespace kade::tv
