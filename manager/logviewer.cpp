#include "manager/logviewer.h"

#include <algorithm>

#include "manager/app_commands.h"
#include "door/config.h"
#include "manager/resources.h"
#include "tv/app.h"
#include "tv/msgbox.h"

namespace kade {

using namespace kade::tv;

// ---- Viewer --------------------------------------------------------------------------------

TLogViewer::TLogViewer(const TRect& bounds, TScrollBar* h, TScrollBar* v, std::string fileName)
    : TScroller(bounds, h, v) {
  growMode = gfGrowHiX | gfGrowHiY;
  SetBusy(cmViewLog, true);
  ReadFile(fileName);
}

TLogViewer::TLogViewer(TStream& s) : TLogViewer(LoadScrollerData(s), s) {}

TLogViewer::TLogViewer(const ScrollerData& d, TStream& s) : TScroller(d.view.bounds, nullptr, nullptr) {
  ApplyViewData(*this, d.view);
  storedDelta_ = d.delta;
  std::string name = s.ReadString();
  if (s.ok()) ReadFile(name);
  else valid_ = false;
}

TLogViewer::~TLogViewer() { SetBusy(cmViewLog, false); }

void TLogViewer::ReadFile(const std::string& fileName) {
  valid_ = true;
  fileName_ = fileName;
  if (log_.Open(fileName) != 0) {
    MessageBox(Str(res::CannotOpenText), mfError | mfOKButton);
    valid_ = false;
  }
  ApplyLimits();
}

void TLogViewer::ApplyLimits() {
  SetLimit(static_cast<int>(std::min<uint32_t>(log_.LongestLine(), 0x7FFF)),
           static_cast<int>(std::min<uint32_t>(log_.LineCount(), 0x7FFFFFFF)));
}

void TLogViewer::AttachBars(TScrollBar* h, TScrollBar* v) {
  hScrollBar = h;
  vScrollBar = v;
  ShowBars();
  ApplyLimits();
  ScrollTo(storedDelta_.x, storedDelta_.y);
}

bool TLogViewer::Valid(uint16_t command) { return valid_ && TScroller::Valid(command); }

void TLogViewer::SetState(uint16_t aState, bool enable) {
  TScroller::SetState(aState, enable);
  if ((aState & sfExposed) && enable) ApplyLimits();
}

void TLogViewer::Draw() {
  const uint8_t color = static_cast<uint8_t>(GetColor(1));
  for (int y = 0; y < size.y; ++y) {
    TDrawBuffer b;
    b.MoveChar(0, ' ', color, size.x);
    const long long line = static_cast<long long>(delta.y) + y;
    if (line < log_.LineCount()) {
      std::string text = log_.Line(static_cast<uint32_t>(line));
      if (delta.x < static_cast<int>(text.size()))
        b.MoveStr(0, std::string_view(text).substr(static_cast<size_t>(delta.x), static_cast<size_t>(size.x)), color);
    }
    WriteLine(0, y, size.x, 1, b);
  }
}

void TLogViewer::Store(TStream& s) const {
  StoreScrollerData(s, *this);
  s.WriteString(fileName_);
}

// ---- Window --------------------------------------------------------------------------------

TLogWindow::TLogWindow(const TRect& bounds, const std::string& fileName) : TWindow(bounds, fileName, wnNoNumber) {
  TScrollBar *h, *v;
  MakeBars(h, v);
  TRect r = GetExtent();
  r.Grow(-1, -1);
  viewer = new TLogViewer(r, h, v, fileName);
  Insert(viewer);
}

TLogWindow::TLogWindow(TStream& s) : TLogWindow(LoadWindowData(s), s) {}

TLogWindow::TLogWindow(const WindowData& d, TStream& s) : TWindow(d.view.bounds, d.title, d.number) {
  ApplyWindowData(*this, d);
  options &= static_cast<uint16_t>(~ofCentered);  // it returns where it was
  TScrollBar *h, *v;
  MakeBars(h, v);
  viewer = s.GetAs<TLogViewer>().release();
  if (viewer) {
    Insert(viewer);
    viewer->AttachBars(h, v);
  } else if (s.ok()) {
    s.Error(stReadError, 0);  // a log window holds its viewer
  }
}

void TLogWindow::HandleEvent(TEvent& event) {
  TWindow::HandleEvent(event);
  if (event.what == evMouseWheel && viewer) viewer->HandleEvent(event);
}

void TLogWindow::MakeBars(TScrollBar*& h, TScrollBar*& v) {
  h = StandardScrollBar(this, sbHorizontal | sbHandleKeyboard);
  v = StandardScrollBar(this, sbVertical | sbHandleKeyboard);
}

void TLogWindow::Store(TStream& s) const {
  StoreWindowData(s, *this);
  s.Put(viewer);
}

void RegisterLogViewerTypes() {
  if (!IsTypeRegistered(kLogViewerType)) RegisterType<TLogViewer>(kLogViewerType, "TLogViewer");
  if (!IsTypeRegistered(kLogWindowType)) RegisterType<TLogWindow>(kLogWindowType, "TLogWindow");
}

TLogWindow* OpenLogViewer() {
  if (IsBusy(cmViewLog)) return nullptr;
  auto* w = new TLogWindow(TRect(0, 0, 72, 15), TheConfig().logFile);
  if (!TProgram::application->ValidView(w)) return nullptr;
  w->helpCtx = hcLogViewer;
  w->options |= ofCentered;
  TProgram::deskTop->Insert(w);
  // Centred once: a desktop retrieve puts it back where it was, not in the middle again.
  w->options &= static_cast<uint16_t>(~ofCentered);
  return w;
}

}  // namespace kade
