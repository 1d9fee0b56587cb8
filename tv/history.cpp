/*
 * Offers the earlier texts of an input line in a popup list. THistory reacts to a click or Down,
 * places a THistoryWindow around the line and runs it modally; the viewer or the window ends that
 * run with cmOK or cmCancel, and on cmOK the focused text goes into the line. Viewer and button
 * hold just a history id and read the shared store when they need a text.
 */
#include "tv/history.h"

#include <algorithm>

#include "tv/histlist.h"
#include "tv/scroller.h"

namespace kade::tv {

// ---- The list ----
THistoryViewer::THistoryViewer(const TRect& bounds, TScrollBar* bar, uint8_t id)
    : TListViewer(bounds, bar), historyId(id) {
  SetRange(static_cast<int>(HistoryCount(historyId)));
  if (range > 1) FocusItem(0);
}

const TPalette& THistoryViewer::GetPalette() const {
  static const TPalette p = MakePalette({6, 6, 7, 6});
  return p;
}

std::string THistoryViewer::GetText(int item, int maxLen) {
  const size_t n = HistoryCount(historyId);
  if (item < 0 || static_cast<size_t>(item) >= n) return {};
  // The store counts from the oldest text and the list from the newest: of 5 entries, item 0 reads
  // index 4. A negative maxLen is raised to 0, since as a size_t it would let the whole text
  // through.
  return HistoryStr(historyId, n - 1 - static_cast<size_t>(item)).substr(0, static_cast<size_t>(std::max(0, maxLen)));
}

int THistoryViewer::HistoryWidth() const {
  size_t w = 0;
  for (size_t i = 0, n = HistoryCount(historyId); i < n; ++i) w = std::max(w, HistoryStr(historyId, i).size());
  return static_cast<int>(w);
}

void THistoryViewer::HandleEvent(TEvent& event) {
  if ((event.what == evMouseDown && event.mouse.doubleClick) ||
      (event.what == evKeyDown && event.keyDown.keyCode == kbEnter)) {
    if (event.what == evMouseDown) TListViewer::HandleEvent(event);  // focus the clicked entry
    EndModal(cmOK);
    ClearEvent(event);
    return;
  }
  if (event.what == evKeyDown && event.keyDown.keyCode == kbEsc) {
    EndModal(cmCancel);
    ClearEvent(event);
    return;
  }
  TListViewer::HandleEvent(event);
}

// ---- The window ----
THistoryWindow::THistoryWindow(const TRect& bounds, uint8_t historyId) : TWindow(bounds, "", wnNoNumber) {
  flags = wfClose;
  TScrollBar* bar = StandardScrollBar(this, sbVertical | sbHandleKeyboard);
  TRect r = GetExtent();
  r.Grow(-1, -1);
  viewer = new THistoryViewer(r, bar, historyId);
  Insert(viewer);
}

const TPalette& THistoryWindow::GetPalette() const {
  static const TPalette p = MakePalette({19, 19, 21, 24, 25, 19, 20});
  return p;
}

std::string THistoryWindow::GetSelection() const {
  if (!viewer || viewer->range == 0) return {};
  return viewer->GetText(viewer->focused, 255);
}

void THistoryWindow::HandleEvent(TEvent& event) {
  // Tested before the base class sees the click, which then counts as a cancel and nothing more.
  if (event.what == evMouseDown && !ContainsMouse(event)) {
    EndModal(cmCancel);
    ClearEvent(event);
    return;
  }
  TWindow::HandleEvent(event);
  if (event.what == evCommand && (event.message.command == cmCancel || event.message.command == cmOK)) {
    EndModal(event.message.command);
    ClearEvent(event);
  }
}

// ---- The button ----
THistory::THistory(const TRect& bounds, TInputLine* aLink, uint8_t id) : TView(bounds), link(aLink), historyId(id) {
  // The button does not take the focus, so it sees Down in the post-process phase, after the
  // focused line has left the key unhandled.
  options |= ofPostProcess;
  eventMask |= evBroadcast;
}

const TPalette& THistory::GetPalette() const {
  static const TPalette p = MakePalette({22, 23});
  return p;
}

void THistory::Draw() {
  const uint16_t color = GetColor(0x0102);
  TDrawBuffer b;
  b.MoveCStr(0, "\xDE~\x19~\xDD", color);
  WriteLine(0, 0, size.x, size.y, b);
}

void THistory::RecordHistory() {
  if (link) HistoryAdd(historyId, link->data);
}

THistoryWindow* THistory::InitHistoryWindow(const TRect& bounds) {
  auto* w = new THistoryWindow(bounds, historyId);
  w->helpCtx = link ? link->helpCtx : hcNoContext;
  return w;
}

void THistory::OpenList() {
  // If the line does not take the focus, nothing is recorded and no list opens.
  if (!link || !owner || !link->Focus()) return;
  // Must come before the window is made, because the viewer counts its entries in its constructor.
  if (recordOnOpen) RecordHistory();
  // Its frame over the line and up to six entries below; where the owner has no room for
  // two entries below, the list opens upwards, its lower frame over the line.
  const TRect line = link->GetBounds();
  const TRect room = owner->GetExtent();
  // For a line on row 5 and enough room, the list ends up on rows 4 to 11: two rows of frame and
  // six of entries.
  TRect r(line.a.x - 1, line.a.y - 1, line.b.x + 1, line.b.y + 7);
  r.Intersect(room);
  r.b.y -= 1;
  if (r.b.y - r.a.y < 4) {
    r = TRect(line.a.x - 1, line.a.y - 7, line.b.x + 1, line.b.y + 1);
    r.Intersect(room);
    // Keeps the owner's top row free, as the shortened lower edge above keeps its bottom row free.
    r.a.y = std::max(r.a.y, room.a.y + 1);
  }
  THistoryWindow* w = InitHistoryWindow(r);
  if (!w) return;
  const uint16_t c = owner->ExecView(w);
  if (c == cmOK) {
    link->SetText(w->GetSelection());
    link->SelectAll(true);
  }
  // The window is deleted only now, since GetSelection reads from its viewer.
  delete w;
  link->DrawView();
}

void THistory::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (!link) return;
  if (event.what == evMouseDown ||
      (event.what == evKeyDown && event.keyDown.keyCode == kbDown && (link->state & sfFocused))) {
    ClearEvent(event);
    OpenList();
  } else if (event.what == evBroadcast) {
    if (event.message.command == cmRecordHistory) RecordHistory();
  }
}

}  // namespace kade::tv
