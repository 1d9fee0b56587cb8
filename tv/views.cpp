/*
 * Implements the view tree: clipped drawing, event dispatch, focus, modal loops and resizing.
 * Output climbs from WriteBuf through PutSpan, owner by owner, losing whatever siblings in front
 * cover, until the root view writes to the screen. Events are fetched by climbing to an owner that
 * supplies them and are then handed down by TGroup according to their kind. A group's views_ runs
 * from back to front, and drawing, hit testing and selection all depend on that order. The top
 * modal view and the command set are shared by all views; ExecView saves and restores both around
 * a modal run.
 */
#include "tv/views.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kade::tv {

TCommandSet TView::curCommandSet = [] {
  TCommandSet s;
  for (uint16_t c : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) s.Disable(c);
  return s;
}();
bool TView::commandSetChanged = false;
bool TView::showMarkers = false;
uint8_t TView::errorAttr = 0xCF;
TPoint TView::shadowSize = {2, 1};
TView* TView::theTopView = nullptr;

// ---- TRect ----
TRect& TRect::Intersect(const TRect& r) {
  // Rectangles that do not meet give an inverted result: x ranges 0..2 and 5..8 become a.x = 5,
  // b.x = 2.
  a.x = std::max(a.x, r.a.x);
  a.y = std::max(a.y, r.a.y);
  b.x = std::min(b.x, r.b.x);
  b.y = std::min(b.y, r.b.y);
  return *this;
}

TRect& TRect::Union(const TRect& r) {
  a.x = std::min(a.x, r.a.x);
  a.y = std::min(a.y, r.a.y);
  b.x = std::max(b.x, r.b.x);
  b.y = std::max(b.y, r.b.y);
  return *this;
}

// ---- Draw buffer ----
void TDrawBuffer::MoveChar(int indent, uint8_t ch, uint8_t attr, int count) {
  for (int i = 0; i < count && indent + i < kMax; ++i) {
    // A negative indent drops the leading cells instead of moving the run.
    if (indent + i < 0) continue;
    auto& c = cells_[static_cast<size_t>(indent + i)];
    // A zero character or attribute leaves that half of the cell as it was, so one call can change
    // just the colour or just the text.
    if (ch) c.ch = ch;
    if (attr) c.attr = attr;
  }
}

void TDrawBuffer::MoveStr(int indent, std::string_view str, uint8_t attr) {
  for (size_t i = 0; i < str.size() && indent + static_cast<int>(i) < kMax; ++i) {
    if (indent + static_cast<int>(i) < 0) continue;
    auto& c = cells_[static_cast<size_t>(indent) + i];
    c.ch = static_cast<uint8_t>(str[i]);
    if (attr) c.attr = attr;
  }
}

// The low byte of attrs colours plain text and the high byte colours text between tildes. "~F~ile"
// with 0x2470 writes F in 0x24 and "ile" in 0x70 and returns 4. The returned width also counts
// characters that fell outside the buffer.
int TDrawBuffer::MoveCStr(int indent, std::string_view str, uint16_t attrs) {
  bool high = false;
  int x = indent;
  for (char ch : str) {
    if (ch == '~') {
      high = !high;
      continue;
    }
    if (x >= 0 && x < kMax) {
      auto& c = cells_[static_cast<size_t>(x)];
      c.ch = static_cast<uint8_t>(ch);
      c.attr = static_cast<uint8_t>(high ? attrs >> 8 : attrs & 0xFF);
    }
    ++x;
  }
  return x - indent;
}

void TDrawBuffer::MoveBuf(int indent, const uint8_t* chars, uint8_t attr, int count) {
  for (int i = 0; i < count && indent + i < kMax; ++i) {
    if (indent + i < 0) continue;
    auto& c = cells_[static_cast<size_t>(indent + i)];
    c.ch = chars[i];
    if (attr) c.attr = attr;
  }
}

void TDrawBuffer::PutAttribute(int indent, uint8_t attr) {
  if (indent >= 0 && indent < kMax) cells_[static_cast<size_t>(indent)].attr = attr;
}

void TDrawBuffer::PutChar(int indent, uint8_t ch) {
  if (indent >= 0 && indent < kMax) cells_[static_cast<size_t>(indent)].ch = ch;
}

int CStrLen(std::string_view s) {
  return static_cast<int>(s.size() - static_cast<size_t>(std::count(s.begin(), s.end(), '~')));
}

char HotKey(std::string_view s) {
  size_t p = s.find('~');
  // No tilde, or one at the very end, means no hot key. "Sa~v~e" gives 'V'.
  if (p == std::string_view::npos || p + 1 >= s.size()) return 0;
  unsigned char c = static_cast<unsigned char>(s[p + 1]);
  // Only ASCII is upper-cased; bytes from 0x80 up are returned unchanged.
  return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
}

// ---- TView ----
TView::TView(const TRect& bounds) { SetBounds(bounds); }

TView::~TView() {
  // Leaves the group's list before the memory goes, so the group keeps no dangling pointer.
  // DeleteViews clears owner first, which skips this step.
  if (owner) owner->Remove(this);
  if (theTopView == this) theTopView = nullptr;
}

void TView::SetBounds(const TRect& bounds) {
  origin = bounds.a;
  size = bounds.b - bounds.a;
}

void TView::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uint8_t>(GetColor(1)), size.x);
  WriteLine(0, 0, size.x, size.y, b);
}

// Each view up to the root must be visible and have a positive size; sfExposed is checked on the
// root alone. A view whose chain is hidden anywhere draws nothing.
bool TView::Exposed() const {
  for (const TView* v = this; v; v = v->owner) {
    if (!(v->state & sfVisible)) return false;
    if (v->size.x <= 0 || v->size.y <= 0) return false;
    if (!v->owner) return (v->state & sfExposed) != 0;
  }
  return false;
}

void TView::DrawView() {
  if (!Exposed()) return;
  Draw();
  if (state & sfShadow) DrawShadow();
}

void TView::DrawShadow() {
  if (!owner) return;
  const TRect r = GetBounds();
  // r is in the owner's coordinates, so one offset turns both its axes into screen positions.
  const TPoint g = owner->MakeGlobal(r.a) - r.a;  // owner's global origin
  std::vector<screen::Cell> cells;
  auto darken = [&](int y, int x0, int x1) {
    if (x1 <= x0) return;
    int gy = y + g.y, gx0 = x0 + g.x, gx1 = x1 + g.x;
    cells.resize(static_cast<size_t>(gx1 - gx0));
    // Picks up what the screen already shows, so the shadow changes the colours and keeps the
    // characters.
    for (int x = gx0; x < gx1; ++x) cells[static_cast<size_t>(x - gx0)] = screen::Screen().At(x, gy);
    // Cut by the owner and the views in front, but not by this view itself.
    PutSpan(gy, gx0, gx1, cells.data(), gx0, true);
  };
  // With shadowSize {2, 1}, a view at (10,5)-(20,8) darkens columns 20 and 21 on rows 6 and 7,
  // then columns 12 to 21 on row 8.
  for (int y = r.a.y + shadowSize.y; y < r.b.y; ++y) darken(y, r.b.x, r.b.x + shadowSize.x);
  for (int y = r.b.y; y < r.b.y + shadowSize.y; ++y) darken(y, r.a.x + shadowSize.x, r.b.x + shadowSize.x);
}

// Puts the screen columns x0 up to x1 of row gy. cellsX is the screen column of cells[0], so
// clipping can move x0 and x1 while cells stays the same pointer and cells[x - cellsX] still finds
// the right cell.
void TView::PutSpan(int gy, int x0, int x1, const screen::Cell* cells, int cellsX, bool shadow) const {
  if (x0 >= x1) return;
  if (!owner) {
    screen::ScreenBuffer& s = screen::Screen();
    if (gy < 0 || gy >= s.height()) return;
    for (int x = std::max(0, x0); x < std::min(x1, s.width()); ++x) {
      screen::Cell c = cells[x - cellsX];
      // Shadow travels up as a flag and is applied only here, so a cell under two shadows looks
      // the same as under one.
      if (shadow) c.attr = shadowAttr;
      s.Put(x, gy, c);
    }
    return;
  }
  // Clip to the owner's extent.
  const TPoint og = owner->MakeGlobal({0, 0});
  if (gy < og.y || gy >= og.y + owner->size.y) return;
  x0 = std::max(x0, og.x);
  x1 = std::min(x1, og.x + owner->size.x);
  if (x0 >= x1) return;
  const auto& vs = owner->Views();
  size_t idx = owner->IndexOf(this);
  struct Piece {
    int x0, x1;
    bool shadow;
  };
  std::vector<Piece> pieces{{x0, x1, shadow}};
  // Later entries of views_ lie in front. The loop stops early once nothing of the span is left.
  for (size_t k = idx + 1; k < vs.size() && !pieces.empty(); ++k) {
    const TView* s = vs[k];
    if (!(s->state & sfVisible)) continue;
    const int sx0 = og.x + s->origin.x, sx1 = sx0 + s->size.x;
    const int sy0 = og.y + s->origin.y, sy1 = sy0 + s->size.y;
    std::vector<Piece> next;
    for (const Piece& p : pieces) {
      if (gy >= sy0 && gy < sy1 && p.x0 < sx1 && p.x1 > sx0) {
        // A piece over columns 0..10 crossed by a view over 3..6 leaves 0..3 and 6..10, both with
        // their old shadow flag.
        if (p.x0 < sx0) next.push_back({p.x0, sx0, p.shadow});
        if (p.x1 > sx1) next.push_back({sx1, p.x1, p.shadow});
        continue;
      }
      if (s->state & sfShadow) {
        // The shadow: two columns right of the view from its second row, and one row
        // below it from its third column.
        int hx0 = 0, hx1 = 0;
        if (gy >= sy0 + shadowSize.y && gy < sy1) {
          hx0 = sx1;
          hx1 = sx1 + shadowSize.x;
        } else if (gy >= sy1 && gy < sy1 + shadowSize.y) {
          hx0 = sx0 + shadowSize.x;
          hx1 = sx1 + shadowSize.x;
        }
        if (hx1 > hx0 && p.x0 < hx1 && p.x1 > hx0) {
          int m0 = std::max(p.x0, hx0), m1 = std::min(p.x1, hx1);
          if (p.x0 < m0) next.push_back({p.x0, m0, p.shadow});
          // Only the part under the shadow gets the flag; the parts to its left and right keep
          // theirs.
          next.push_back({m0, m1, true});
          if (p.x1 > m1) next.push_back({m1, p.x1, p.shadow});
          continue;
        }
      }
      next.push_back(p);
    }
    pieces.swap(next);
  }
  // The owner repeats the clipping among its own siblings, with the same cells and cellsX.
  for (const Piece& p : pieces) owner->PutSpan(gy, p.x0, p.x1, cells, cellsX, p.shadow);
}

void TView::WriteBuf(int x, int y, int w, int h, const screen::Cell* cells) {
  if (!Exposed()) return;
  for (int row = 0; row < h; ++row) {
    int ly = y + row;
    if (ly < 0 || ly >= size.y) continue;
    int lx0 = std::max(0, x), lx1 = std::min(size.x, x + w);
    if (lx0 >= lx1) continue;
    TPoint g = MakeGlobal({lx0, ly});
    const screen::Cell* rowCells = cells + row * w;
    // cells index: (global x - (gx of x))
    int gxOfX = g.x - (lx0 - x);
    PutSpan(g.y, g.x, g.x + (lx1 - lx0), rowCells, gxOfX, false);
  }
}

void TView::WriteLine(int x, int y, int w, int h, const TDrawBuffer& b) {
  if (!Exposed()) return;
  // Each row gets the same buffer content, which lets one line fill a whole block.
  for (int row = 0; row < h; ++row) WriteBuf(x, y + row, w, 1, b.data());
}

void TView::WriteChar(int x, int y, uint8_t ch, uint8_t colorIndex, int count) {
  TDrawBuffer b;
  b.MoveChar(0, ch, MapColor(colorIndex), count);
  WriteLine(x, y, count, 1, b);
}

void TView::WriteStr(int x, int y, std::string_view str, uint8_t colorIndex) {
  TDrawBuffer b;
  b.MoveStr(0, str, MapColor(colorIndex));
  WriteLine(x, y, static_cast<int>(str.size()), 1, b);
}

const TPalette& TView::GetPalette() const {
  static const TPalette empty;
  return empty;
}

// Translates an index through each palette on the way to the root. A scroller's index 1 becomes 6
// by its own palette, then entry 6 of the next non-empty palette above. Views with an empty
// palette pass the index on unchanged; an index past a palette's end, or a zero entry, gives
// errorAttr.
uint8_t TView::MapColor(uint8_t index) const {
  if (index == 0) return errorAttr;
  uint8_t color = index;
  for (const TView* v = this; v; v = v->owner) {
    const TPalette& p = v->GetPalette();
    if (p.empty()) continue;
    if (color > p.size()) return errorAttr;
    color = static_cast<uint8_t>(p[color - 1]);
    if (color == 0) return errorAttr;
  }
  return color;
}

uint16_t TView::GetColor(uint16_t color) const {
  uint16_t r = 0;
  // The high byte is mapped only when set, so a single index leaves the upper half zero. The low
  // byte is always mapped.
  if (color >> 8) r = static_cast<uint16_t>(MapColor(static_cast<uint8_t>(color >> 8)) << 8);
  r |= MapColor(static_cast<uint8_t>(color & 0xFF));
  return r;
}

TPoint TView::MakeGlobal(TPoint p) const {
  for (const TView* v = this; v; v = v->owner) p += v->origin;
  return p;
}

TPoint TView::MakeLocal(TPoint p) const {
  for (const TView* v = this; v; v = v->owner) p -= v->origin;
  return p;
}

bool TView::MouseInView(TPoint global) const { return GetExtent().Contains(MakeLocal(global)); }

bool TView::ContainsMouse(const TEvent& event) const { return (state & sfVisible) && MouseInView(event.mouse.where); }

void TView::HandleEvent(TEvent& event) {
  if (event.what == evMouseDown) {
    if (!(state & (sfSelected | sfDisabled)) && (options & ofSelectable)) {
      // The click that selects a view is swallowed unless focusing succeeded and ofFirstClick lets
      // it through to the view's own handling.
      if (!Focus() || !(options & ofFirstClick)) ClearEvent(event);
    }
  }
}

void TView::GetEvent(TEvent& event) {
  // Climbs until an owner overrides this; a root that does not override it yields evNothing.
  if (owner) owner->GetEvent(event);
  else event.what = evNothing;
}

void TView::PutEvent(TEvent& event) {
  if (owner) owner->PutEvent(event);
}

void TView::ClearEvent(TEvent& event) {
  event.what = evNothing;
  // Records who handled the event, which Message then returns to its sender.
  event.message.infoPtr = this;
}

void TView::KeyEvent(TEvent& event) {
  // Events other than a key press are dropped while waiting.
  do {
    GetEvent(event);
  } while (event.what != evKeyDown);
}

bool TView::MouseEvent(TEvent& event, uint16_t mask) {
  do {
    GetEvent(event);
  } while (!(event.what & (mask | evMouseUp)));
  return event.what != evMouseUp;
}

uint16_t TView::Execute() { return cmCancel; }

void TView::EndModal(uint16_t command) {
  TView* top = TopView();
  // Without the comparison with this, a top view whose EndModal falls back to this method would
  // call itself forever.
  if (top && top != this) top->EndModal(command);
}

TView* TView::TopView() {
  if (theTopView) return theTopView;
  TView* p = this;
  while (p && !(p->state & sfModal)) p = p->owner;
  return p;
}

bool TView::Valid(uint16_t) { return true; }

void TView::SetState(uint16_t aState, bool enable) {
  uint16_t old = state;
  if (enable) state |= aState;
  else state &= static_cast<uint16_t>(~aState);
  // The bits are already stored here; an unowned view or an unchanged state needs no redraw or
  // broadcast.
  if (!owner || old == state) return;
  if (aState & sfVisible) {
    if (enable) DrawView();
    else DrawUnderView();
    // A selectable view that appears or vanishes can change which view should be current.
    if (options & ofSelectable) owner->ResetCurrent();
  }
  if (aState & sfShadow) DrawUnderView();
  if (aState & sfFocused) {
    Message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
  }
}

void TView::DrawUnderView() {
  if (owner) owner->DrawView();
}

void TView::Select() {
  if (!(options & ofSelectable)) return;
  // Views with ofTopSelect also come to the front when selected; others keep their place in the
  // order.
  if (options & ofTopSelect) MakeFirst();
  else if (owner) owner->SetCurrent(this, normalSelect);
}

bool TView::Focus() {
  bool ok = true;
  if (!(state & (sfSelected | sfModal))) {
    if (owner) {
      // The owner chain takes focus first, so a refusal higher up stops the change before anything
      // is selected here.
      ok = owner->Focus();
      if (ok) {
        // A current view with ofValidate may refuse to give up focus, for instance while its input
        // is not valid.
        if (!owner->current || !(owner->current->options & ofValidate) || owner->current->Valid(cmReleasedFocus))
          Select();
        else return false;
      }
    }
  }
  return ok;
}

void TView::Show() {
  if (!(state & sfVisible)) SetState(sfVisible, true);
}

void TView::Hide() {
  if (state & sfVisible) SetState(sfVisible, false);
}

void TView::MakeFirst() {
  if (!owner) return;
  TGroup* g = owner;
  size_t idx = g->IndexOf(this);
  // A view that is already frontmost skips the removal and its redraws.
  if (idx + 1 < g->Views().size()) {
    g->Remove(this);
    g->Insert(this);
  }
  // Remove may have made another view current, so this view is selected again explicitly.
  g->SetCurrent(this, normalSelect);
  DrawView();
}

uint16_t TView::GetHelpCtx() {
  if (state & sfDragging) return hcDragging;
  return helpCtx;
}

void TView::ResetCursor() {
  screen::ScreenBuffer& s = screen::Screen();
  // A cursor outside the view's own area is hidden rather than placed over a neighbour.
  if (!(state & sfCursorVis) || !Exposed() || cursor.x < 0 || cursor.y < 0 || cursor.x >= size.x ||
      cursor.y >= size.y) {
    s.SetCursor(0, 0, false);
    return;
  }
  TPoint g = MakeGlobal(cursor);
  s.SetCursor(g.x, g.y, true, (state & sfCursorIns) != 0);
}

void TView::SetCursor(int x, int y) { cursor = {x, y}; }

void TView::ChangeBounds(const TRect& bounds) { SetBounds(bounds); }

// Expects owner->size to be the new size already and delta to be its change, as
// TGroup::ChangeBounds arranges.
void TView::CalcBounds(TRect& bounds, TPoint delta) {
  bounds = GetBounds();
  TPoint s = owner ? owner->size : TPoint{};
  auto grow = [&](int& i, int sz, int d) {
    if (growMode & gfGrowRel) {
      // Scales by new size over old size, with rounding. An edge at 40 in an owner growing from 80
      // to 100 gives (40 * 100 + 40) / 80 = 50. The test avoids dividing by an old size of zero.
      if (sz != d) i = (i * sz + ((sz - d) >> 1)) / (sz - d);
    } else {
      i += d;
    }
  };
  if (growMode & gfGrowLoX) grow(bounds.a.x, s.x, delta.x);
  if (growMode & gfGrowHiX) grow(bounds.b.x, s.x, delta.x);
  if (growMode & gfGrowLoY) grow(bounds.a.y, s.y, delta.y);
  if (growMode & gfGrowHiY) grow(bounds.b.y, s.y, delta.y);
  TPoint mn, mx;
  SizeLimits(mn, mx);
  // The low edge stays put, and the high edge gives way to the size limits.
  bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, mn.x, mx.x);
  bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, mn.y, mx.y);
}

void TView::SizeLimits(TPoint& min, TPoint& max) {
  min = {0, 0};
  if (owner) max = owner->size;
  else max = {10000, 10000};
}

void TView::Locate(TRect bounds) {
  TPoint mn, mx;
  SizeLimits(mn, mx);
  bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, mn.x, mx.x);
  bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, mn.y, mx.y);
  if (bounds == GetBounds()) return;
  ChangeBounds(bounds);
  // ChangeBounds draws nothing by itself; redrawing the owner covers both the old place and the
  // new one.
  if (owner && (state & sfVisible)) owner->DrawView();
}

void TView::MoveTo(int x, int y) { Locate(TRect(x, y, x + size.x, y + size.y)); }

void TView::GrowTo(int x, int y) { Locate(TRect(origin.x, origin.y, origin.x + x, origin.y + y)); }

void TView::DragView(TEvent& event, uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize) {
  auto moveGrow = [&](TPoint p, TPoint s) {
    // The size is settled first because the position limits below depend on it.
    s.x = std::clamp(s.x, minSize.x, maxSize.x);
    s.y = std::clamp(s.y, minSize.y, maxSize.y);
    // Without a limit bit at least one cell of the view stays inside the limits.
    p.x = std::min(std::max(p.x, limits.a.x - s.x + 1), limits.b.x - 1);
    p.y = std::min(std::max(p.y, limits.a.y - s.y + 1), limits.b.y - 1);
    if (mode & dmLimitLoX) p.x = std::max(p.x, limits.a.x);
    if (mode & dmLimitLoY) p.y = std::max(p.y, limits.a.y);
    // The high limits come last and win when the view is larger than the limits: width 100 within
    // 0..80 ends at x = -20.
    if (mode & dmLimitHiX) p.x = std::min(p.x, limits.b.x - s.x);
    if (mode & dmLimitHiY) p.y = std::min(p.y, limits.b.y - s.y);
    Locate(TRect(p, p + s));
  };
  SetState(sfDragging, true);
  if (event.what == evMouseDown) {
    auto ownerLocal = [&](TPoint g) { return owner ? owner->MakeLocal(g) : g; };
    if (mode & dmDragMove) {
      // Keeps the grabbed cell under the mouse. With origin 10 and the mouse at 13 the offset is
      // -3, so a move to 20 puts the origin at 17.
      TPoint offset = origin - ownerLocal(event.mouse.where);
      do {
        moveGrow(ownerLocal(event.mouse.where) + offset, size);
      } while (MouseEvent(event, evMouseMove));
    } else {
      // Same idea for the size: it changes by as much as the mouse moves.
      TPoint offset = size - ownerLocal(event.mouse.where);
      do {
        TPoint s = ownerLocal(event.mouse.where) + offset;
        moveGrow(origin, s);
      } while (MouseEvent(event, evMouseMove));
    }
  } else {
    const TRect saved = GetBounds();
    bool done = false;
    while (!done) {
      KeyEvent(event);
      TPoint p = origin, s = size;
      // Shift switches the keys from moving to resizing; a view that may not move resizes without
      // it. The next line rules out resizing when dmDragGrow is missing.
      bool grow = (event.keyDown.shift & kbShift) || !(mode & dmDragMove);
      if (!(mode & dmDragGrow)) grow = false;
      TPoint& t = grow ? s : p;
      switch (event.keyDown.keyCode) {
        case kbLeft:
          t.x -= 1;
          break;
        case kbRight:
          t.x += 1;
          break;
        case kbUp:
          t.y -= 1;
          break;
        case kbDown:
          t.y += 1;
          break;
        case kbCtrlLeft:
          t.x -= 8;
          break;
        case kbCtrlRight:
          t.x += 8;
          break;
        case kbHome:
          // The jump keys only move. While resizing they leave the size alone.
          if (!grow) p.x = limits.a.x;
          break;
        case kbEnd:
          if (!grow) p.x = limits.b.x - s.x;
          break;
        case kbPgUp:
          if (!grow) p.y = limits.a.y;
          break;
        case kbPgDn:
          if (!grow) p.y = limits.b.y - s.y;
          break;
        case kbEnter:
          done = true;
          break;
        case kbEsc:
          // Goes straight to Locate, since the saved bounds need no drag limits.
          Locate(saved);
          done = true;
          break;
        default:
          break;
      }
      // Skipped after Esc, because p and s still hold the bounds from before the restore and would
      // undo it.
      if (!done) moveGrow(p, s);
    }
  }
  SetState(sfDragging, false);
}

void TView::EnableCommand(uint16_t command) {
  // The flag is raised only by a real change, and the set must be tested before it is altered.
  if (!curCommandSet.Has(command)) commandSetChanged = true;
  curCommandSet.Enable(command);
}

void TView::DisableCommand(uint16_t command) {
  if (curCommandSet.Has(command) && command <= 255) commandSetChanged = true;
  curCommandSet.Disable(command);
}

void TView::EnableCommands(std::initializer_list<uint16_t> commands) {
  for (uint16_t c : commands) EnableCommand(c);
}

void TView::DisableCommands(std::initializer_list<uint16_t> commands) {
  for (uint16_t c : commands) DisableCommand(c);
}

void TView::SetCommands(const TCommandSet& commands) {
  if (!(curCommandSet == commands)) commandSetChanged = true;
  curCommandSet = commands;
}

// ---- TGroup ----
TGroup::TGroup(const TRect& bounds) : TView(bounds) {
  options |= ofSelectable;
  // A group accepts each kind of event and leaves the filtering to its views' own masks.
  eventMask = 0xFFFF;
}

TGroup::~TGroup() { DeleteViews(); }

void TGroup::DeleteViews() {
  // Front to back; each view is taken out before it is deleted.
  current = nullptr;
  while (!views_.empty()) {
    TView* v = views_.back();
    views_.pop_back();
    // With owner cleared, the view's destructor does not call Remove on this group.
    v->owner = nullptr;
    delete v;
  }
}

size_t TGroup::IndexOf(const TView* p) const {
  for (size_t i = 0; i < views_.size(); ++i)
    if (views_[i] == p) return i;
  // The size of the list stands for "not found", which Contains and Remove test for.
  return views_.size();
}

bool TGroup::Contains(const TView* p) const { return IndexOf(p) < views_.size(); }

void TGroup::Insert(TView* p) { InsertAt(p, views_.size()); }

// Index 0 is the back, and views_.size() the front. A view that belongs to another group, or to
// this one, is taken out first.
void TGroup::InsertAt(TView* p, size_t index) {
  if (!p) return;
  if (p->owner) p->owner->Remove(p);
  if (p->options & ofCenterX) p->origin.x = (size.x - p->size.x) / 2;
  if (p->options & ofCenterY) p->origin.y = (size.y - p->size.y) / 2;
  // Clamped after the removal above, which may have shortened this very list.
  index = std::min(index, views_.size());
  views_.insert(views_.begin() + static_cast<long>(index), p);
  p->owner = this;
  if (p->state & sfVisible) {
    // The bit is cleared and set again so that SetState sees a change; otherwise the view would be
    // neither drawn nor considered as current.
    p->state &= static_cast<uint16_t>(~sfVisible);
    p->SetState(sfVisible, true);
  }
}

// Takes the view out without deleting it, so the caller owns it afterwards. A view that is not in
// this group is ignored.
void TGroup::Remove(TView* p) {
  size_t i = IndexOf(p);
  if (i >= views_.size()) return;
  bool wasVisible = (p->state & sfVisible) != 0;
  if (current == p) {
    // Done while the view still has its owner, so that losing focus is broadcast to the group.
    SetCurrent(nullptr, normalSelect);
  }
  views_.erase(views_.begin() + static_cast<long>(i));
  p->owner = nullptr;
  if (wasVisible) {
    if (!current && (p->options & ofSelectable)) ResetCurrent();
    DrawView();
  }
}

void TGroup::Draw() {
  // Works on a copy, so a Draw that changes the list does not upset the loop. Drawing from back to
  // front lets nearer views land on top.
  for (TView* v : std::vector<TView*>(views_))
    if (v->state & sfVisible) v->DrawView();
}

void TGroup::SetCurrent(TView* p, SelectMode mode) {
  if (current == p) return;
  TView* old = current;
  if (old && (state & sfFocused)) old->SetState(sfFocused, false);
  // The two special modes serve ExecView: enterSelect leaves the old view marked as selected under
  // the modal one, and leaveSelect returns to it without setting that mark again.
  if (old && mode != enterSelect) old->SetState(sfSelected, false);
  current = p;
  if (p && mode != leaveSelect) p->SetState(sfSelected, true);
  if (p && (state & sfFocused)) p->SetState(sfFocused, true);
}

void TGroup::ResetCurrent() { SetCurrent(FirstMatch(sfVisible, ofSelectable), normalSelect); }

TView* TGroup::FirstMatch(uint16_t aState, uint16_t aOptions) {
  // Searches from the front, so the nearest enabled match wins.
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    TView* v = *it;
    if ((v->state & aState) == aState && (v->options & aOptions) == aOptions && !(v->state & sfDisabled)) return v;
  }
  return nullptr;
}

void TGroup::SelectNext(bool forwards) {
  if (views_.empty()) return;
  size_t n = views_.size();
  size_t start = current ? IndexOf(current) : (forwards ? 0 : n - 1);
  size_t i = start;
  for (size_t step = 0; step < n; ++step) {
    // Forwards means towards the back, wrapping round: with three views the order is 2, 1, 0, 2.
    // With no current view, forwards starts at 0 and so tries the frontmost first.
    i = forwards ? (i + n - 1) % n : (i + 1) % n;
    TView* v = views_[i];
    if ((v->state & sfVisible) && (v->options & ofSelectable) && !(v->state & sfDisabled)) {
      if (v != current) v->Focus();
      return;
    }
  }
}

void TGroup::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  auto doHandle = [&](TView* p) {
    // Once a view has cleared the event, the remaining views are passed over.
    if (!p || event.what == evNothing) return;
    // Disabled views still receive broadcasts and other events that are neither positional nor
    // focused.
    if ((p->state & sfDisabled) && (event.what & (positionalEvents | focusedEvents))) return;
    if (event.what & p->eventMask) p->HandleEvent(event);
  };
  // A handler may remove or delete siblings. The loops run over a copy and compare the pointer
  // with the current list before touching the view.
  auto alive = [&](TView* p) { return Contains(p); };
  if (event.what & focusedEvents) {
    phase = phPreProcess;
    for (TView* v : std::vector<TView*>(views_))
      if (alive(v) && (v->options & ofPreProcess)) doHandle(v);
    phase = phFocused;
    doHandle(current);
    phase = phPostProcess;
    for (TView* v : std::vector<TView*>(views_))
      if (alive(v) && (v->options & ofPostProcess)) doHandle(v);
    phase = phFocused;
  } else if (event.what & positionalEvents) {
    phase = phFocused;
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
      // Only the frontmost view under the mouse gets the event, even if it leaves it unhandled.
      // The loop ends right after the call, so a changed list cannot harm the iterator.
      if ((*it)->ContainsMouse(event)) {
        doHandle(*it);
        break;
      }
    }
  } else if (event.what != evNothing) {
    phase = phFocused;
    for (TView* v : std::vector<TView*>(views_))
      if (alive(v)) doHandle(v);
  }
}

uint16_t TGroup::Execute() {
  do {
    // Zero means "still running", so EndModal needs a nonzero command to end the loop. A refusal
    // by Valid starts it afresh.
    endState = 0;
    do {
      TEvent e;
      GetEvent(e);
      HandleEvent(e);
      if (e.what != evNothing) EventError(e);
    } while (endState == 0);
  } while (!Valid(endState));
  return endState;
}

// Runs p as a modal view and returns the command that ended it. A view without an owner is
// inserted for the run and removed again, and it is not deleted, so it stays with the caller.
uint16_t TGroup::ExecView(TView* p) {
  if (!p) return cmCancel;
  uint16_t saveOptions = p->options;
  TGroup* saveOwner = p->owner;
  TView* saveTopView = theTopView;
  TView* saveCurrent = current;
  TCommandSet saveCommands = GetCommands();
  theTopView = p;
  // With ofSelectable off, inserting or removing the view does not trigger ResetCurrent, which
  // would pick another current view.
  p->options &= static_cast<uint16_t>(~ofSelectable);
  p->SetState(sfModal, true);
  SetCurrent(p, enterSelect);
  if (!saveOwner) Insert(p);
  uint16_t result = p->Execute();
  if (!saveOwner) Remove(p);
  // The earlier current view may have left the group during the run, so it is looked up before
  // being restored.
  SetCurrent(Contains(saveCurrent) ? saveCurrent : nullptr, leaveSelect);
  p->SetState(sfModal, false);
  p->options = saveOptions;
  theTopView = saveTopView;
  // Commands enabled or disabled during the run are undone here.
  SetCommands(saveCommands);
  return result;
}

void TGroup::EndModal(uint16_t command) {
  // Only a modal group ends its own loop; any other passes the command on to the top view.
  if (state & sfModal) endState = command;
  else TView::EndModal(command);
}

void TGroup::EventError(TEvent& event) {
  if (owner) owner->EventError(event);
}

bool TGroup::Valid(uint16_t command) {
  for (auto it = views_.rbegin(); it != views_.rend(); ++it)
    if (!(*it)->Valid(command)) return false;
  return true;
}

void TGroup::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & (sfActive | sfDragging)) {
    // Active and dragging apply to the whole group, so the views get just those bits. Focus goes
    // to the current view alone.
    for (TView* v : std::vector<TView*>(views_)) v->SetState(aState & (sfActive | sfDragging), enable);
  }
  if ((aState & sfFocused) && current) current->SetState(sfFocused, enable);
}

void TGroup::ChangeBounds(const TRect& bounds) {
  TPoint d = (bounds.b - bounds.a) - size;
  // Views hold positions relative to their owner, so a pure move leaves them untouched.
  if (d == TPoint{0, 0}) {
    SetBounds(bounds);
    return;
  }
  // Must come before the loop, because CalcBounds reads the owner's new size.
  SetBounds(bounds);
  for (TView* v : views_) {
    TRect r;
    v->CalcBounds(r, d);
    v->ChangeBounds(r);
  }
}

uint16_t TGroup::GetHelpCtx() {
  uint16_t h = hcNoContext;
  if (current) h = current->GetHelpCtx();
  if (h == hcNoContext) h = TView::GetHelpCtx();
  return h;
}

void TGroup::Awaken() {
  for (TView* v : views_) v->Awaken();
}

void TGroup::ResetCursor() {
  if (current) current->ResetCursor();
  else screen::Screen().SetCursor(0, 0, false);
}

size_t TGroup::DataSize() {
  size_t n = 0;
  // The record is the views' data end to end in views_ order, without padding. GetData and SetData
  // walk it the same way, so the order of insertion fixes the layout and the buffer must hold
  // DataSize() bytes.
  for (TView* v : views_) n += v->DataSize();
  return n;
}

void TGroup::GetData(void* rec) {
  auto* p = static_cast<uint8_t*>(rec);
  for (TView* v : views_) {
    v->GetData(p);
    p += v->DataSize();
  }
}

void TGroup::SetData(const void* rec) {
  auto* p = static_cast<const uint8_t*>(rec);
  for (TView* v : views_) {
    v->SetData(p);
    p += v->DataSize();
  }
}

void* Message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr) {
  if (!receiver) return nullptr;
  TEvent e;
  e.what = what;
  e.message.command = command;
  e.message.infoPtr = infoPtr;
  // Calls the receiver directly, without consulting its eventMask.
  receiver->HandleEvent(e);
  // A cleared event carries the view that handled it; null means that nobody did.
  if (e.what == evNothing) return e.message.infoPtr;
  return nullptr;
}

}  // namespace kade::tv
