/*
 * Shows one help topic as scrollable text with highlighted references, and runs the window around
 * it. Load fetches a topic, Relayout wraps it to the view's width and fills lines_ and places_,
 * and Draw and HandleEvent work from those two vectors together with delta and selected_.
 * Following a reference pushes the current context on back_ before the target is loaded; Backspace
 * pops one and loads it without pushing. ShowHelp keeps the help file open for the whole modal
 * run, because the viewer holds a reference to it.
 */
#include "tv/helpview.h"

#include <algorithm>
#include <memory>

#include "tv/app.h"
#include "tv/bufstream.h"

namespace kade::tv {

THelpViewer::THelpViewer(const TRect& bounds, TScrollBar* h, TScrollBar* v, THelpFile& file, uint16_t context)
    : TScroller(bounds, h, v), file_(file) {
  growMode = gfGrowHiX | gfGrowHiY;
  Load(context);
}

const TPalette& THelpViewer::GetPalette() const {
  static const TPalette p = MakePalette({6, 7, 8});
  return p;
}

void THelpViewer::Load(uint16_t context) {
  context_ = context;
  topic_ = file_.GetTopic(context);
  selected_ = 0;
  // Relayout returns early while the width is unchanged, so the remembered width is dropped to
  // have the new topic laid out in a view of the same size.
  layoutWidth_ = 0;
  Relayout();
  ScrollTo(0, 0);
}

void THelpViewer::Relayout() {
  // A change of height alone does not alter the wrapping, so the present lines stay.
  if (layoutWidth_ == size.x && !lines_.empty()) return;
  layoutWidth_ = size.x;
  topic_.Layout(std::max(1, size.x), lines_, places_);
  // Enter and Draw use selected_ as an index into places_, which the new layout has just refilled.
  if (selected_ >= static_cast<int>(places_.size())) selected_ = 0;
  // Starting from the view's width gives no sideways range to a topic that fits; in a view 48
  // wide, a line of 60 makes the limit 60.
  int widest = size.x;
  for (const std::string& l : lines_) widest = std::max(widest, static_cast<int>(l.size()));
  SetLimit(widest, static_cast<int>(lines_.size()));
}

// The order matters: Relayout reads the new size.x, and the bars follow the limits it sets.
void THelpViewer::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  Relayout();
  UpdateBars();
  DrawView();
}

void THelpViewer::Draw() {
  const uint8_t cNormal = static_cast<uint8_t>(GetColor(1));
  const uint8_t cRef = static_cast<uint8_t>(GetColor(2));
  const uint8_t cSelected = static_cast<uint8_t>(GetColor(3));
  for (int y = 0; y < size.y; ++y) {
    TDrawBuffer b;
    b.MoveChar(0, ' ', cNormal, size.x);
    const int line = delta.y + y;
    if (line < static_cast<int>(lines_.size())) {
      const std::string& text = lines_[static_cast<size_t>(line)];
      // substr throws when its start lies beyond the text, so a line that ends left of the
      // scrolled view stays blank.
      if (delta.x < static_cast<int>(text.size()))
        b.MoveStr(0, std::string_view(text).substr(static_cast<size_t>(delta.x), static_cast<size_t>(size.x)), cNormal);
      for (size_t i = 0; i < places_.size(); ++i) {
        const HelpRefPlace& p = places_[i];
        if (p.line != line) continue;
        const uint8_t c = static_cast<int>(i) == selected_ ? cSelected : cRef;
        for (int k = 0; k < p.length; ++k) {
          // Clips a partly hidden reference: with column 10, length 5 and delta.x 12, x runs from
          // -2 to 2 and cells 0 to 2 are coloured.
          int x = p.column + k - delta.x;
          if (x >= 0 && x < size.x) b.PutAttribute(x, c);
        }
      }
    }
    WriteLine(0, y, size.x, 1, b);
  }
}

void THelpViewer::SelectReference(int index) {
  if (places_.empty()) return;
  const int n = static_cast<int>(places_.size());
  // Wraps in both directions, since % keeps the sign: of 3 references, index -1 becomes 2 and
  // index 3 becomes 0.
  selected_ = ((index % n) + n) % n;
  const HelpRefPlace& p = places_[static_cast<size_t>(selected_)];
  int x = delta.x, y = delta.y;
  if (p.line < y) y = p.line;
  else if (p.line >= y + size.y) y = p.line - size.y + 1;
  if (p.column < x) x = p.column;
  else if (p.column + p.length > x + size.x) x = p.column + p.length - size.x;
  ScrollTo(x, y);
  // Needed even if the position did not change, because the highlight has moved.
  DrawView();
}

void THelpViewer::SwitchToTopic(uint16_t context) {
  back_.push_back(context_);
  Load(context);
  DrawView();
}

void THelpViewer::HandleEvent(TEvent& event) {
  TScroller::HandleEvent(event);
  if (event.what == evKeyDown) {
    switch (event.keyDown.keyCode) {
      case kbTab:
        SelectReference(selected_ + 1);
        ClearEvent(event);
        break;
      case kbShiftTab:
        SelectReference(selected_ - 1);
        ClearEvent(event);
        break;
      case kbEnter:
        if (!places_.empty()) SwitchToTopic(places_[static_cast<size_t>(selected_)].target);
        ClearEvent(event);
        break;
      case kbBack:
        if (!back_.empty()) {
          uint16_t previous = back_.back();
          back_.pop_back();
          // Load, not SwitchToTopic, which would push the topic being left and make Backspace
          // alternate between two topics.
          Load(previous);
          DrawView();
        }
        ClearEvent(event);
        break;
      default:
        break;
    }
  } else if (event.what == evMouseDown) {
    TPoint p = MakeLocal(event.mouse.where);
    const int line = p.y + delta.y, column = p.x + delta.x;
    for (size_t i = 0; i < places_.size(); ++i) {
      const HelpRefPlace& r = places_[i];
      if (r.line == line && column >= r.column && column < r.column + r.length) {
        selected_ = static_cast<int>(i);
        DrawView();
        SwitchToTopic(r.target);
        // The loop must end here: SwitchToTopic has refilled places_, so r no longer refers to the
        // clicked reference.
        break;
      }
    }
    ClearEvent(event);
  }
}

THelpWindow::THelpWindow(THelpFile& file, uint16_t context) : TWindow(TRect(0, 0, 50, 18), "Help", wnNoNumber) {
  options |= ofCentered;
  TScrollBar* h = StandardScrollBar(this, sbHorizontal | sbHandleKeyboard);
  TScrollBar* v = StandardScrollBar(this, sbVertical | sbHandleKeyboard);
  TRect r = GetExtent();
  r.Grow(-1, -1);
  viewer = new THelpViewer(r, h, v, file, context);
  Insert(viewer);
}

void THelpWindow::HandleEvent(TEvent& event) {
  TWindow::HandleEvent(event);
  if (event.what == evMouseWheel && viewer) viewer->HandleEvent(event);  // over the frame too
  if (event.what == evKeyDown && event.keyDown.keyCode == kbEsc) {
    if (state & sfModal) EndModal(cmCancel);
    else Close();
    ClearEvent(event);
  }
}

const TPalette& THelpWindow::GetPalette() const {
  static const TPalette p = MakePalette({128, 129, 130, 131, 132, 133, 134, 135});
  return p;
}

bool ShowHelp(std::string_view fileName, std::string_view programDir, uint16_t context, uint16_t* result) {
  std::string path = FindHelpFile(fileName, programDir);
  if (path.empty()) return false;
  THelpFile file(std::make_unique<TBufStream>(path, StreamMode::kOpenRead, 4096));
  if (!file.ok()) return false;
  TProgram* app = TProgram::application;
  TView* w = app ? app->ValidView(new THelpWindow(file, context)) : nullptr;
  uint16_t command = cmCancel;
  if (w) {
    TGroup* owner = TProgram::deskTop;
    if (TProgram::menuActive) {
      // An open drop-down lies in front of the desktop: help asked for on a menu item runs
      // in front of it, where it would lie on the desktop, and the menu is there again
      // when the help closes.
      w->options &= static_cast<uint16_t>(~ofCentered);
      // The origin now counts from the application instead of the desktop, so the desktop's own
      // origin is added. For a desktop of 80 x 23 starting at row 1, the 50 x 18 window goes to
      // column 15, row 3.
      w->origin = owner->origin + TPoint{(owner->size.x - w->size.x) / 2, (owner->size.y - w->size.y) / 2};
      owner = app;
    }
    command = owner->ExecView(w);
    // Deleted while file still exists, as the viewer inside refers to it.
    delete w;
  }
  // Without an application or a valid window this is still cmCancel.
  if (result) *result = command;
  return true;
}

}  // namespace kade::tv
