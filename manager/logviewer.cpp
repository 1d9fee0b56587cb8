/*
 * Shows a log file while its lines are still being counted, so the top line is known in one of two
 * ways: by number in delta.y, or by file position in topPos_ while byPosition_ is set. The idle
 * turn looks at the file and counts a slice, and a view placed by position gets its number once
 * the count has passed it. Search hits go through ShowPosition, which chooses between the two
 * ways. settingBars_ marks bar changes made by the code, so that ScrollDraw ignores them. A viewer
 * loaded from a stream takes up its stored place only in AttachBars.
 */
#include "manager/logviewer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "door/config.h"
#include "manager/app_commands.h"
#include "manager/logfind_dialog.h"
#include "manager/resources.h"
#include "tv/app.h"
#include "tv/msgbox.h"

namespace kade {

using namespace kade::tv;

// ---- Viewer --------------------------------------------------------------------------------

namespace {

constexpr uint32_t kCountStep = 1u << 16;                  // one read-and-count of the background count
constexpr auto kCountTurn = std::chrono::milliseconds(8);  // keys stay quick meanwhile
constexpr int kLookEveryMs = 1000;
constexpr int kFoundMargin = 8;  // columns left free right of a text found far to the right

}  // namespace

std::string TLogViewer::findText;
uint32_t TLogViewer::countPerTurn = 4u << 20;

TLogViewer::TLogViewer(const TRect& bounds, TScrollBar* h, TScrollBar* v, std::string fileName)
    : TScroller(bounds, h, v) {
  growMode = gfGrowHiX | gfGrowHiY;
  SetBusy(cmViewLog, true);
  ReadFile(fileName);
}

// Delegating takes the scroller data off the stream before the private constructor reads the file
// name, which is the order Store writes them in.
TLogViewer::TLogViewer(TStream& s) : TLogViewer(LoadScrollerData(s), s) {}

TLogViewer::TLogViewer(const ScrollerData& d, TStream& s) : TScroller(d.view.bounds, nullptr, nullptr) {
  ApplyViewData(*this, d.view);
  // There are no scroll bars yet to hold the place, so it waits here until AttachBars.
  storedDelta_ = d.delta;
  std::string name = s.ReadString();
  if (s.ok()) ReadFile(name);
  else valid_ = false;
}

TLogViewer::~TLogViewer() {
  // The idle task is this object itself, so it has to leave the list before the object is gone.
  RemoveIdleTask(this);
  SetBusy(cmViewLog, false);
}

void TLogViewer::ReadFile(const std::string& fileName) {
  valid_ = true;
  fileName_ = fileName;
  byPosition_ = found_ = false;
  if (log_.Open(fileName) != 0) {
    MessageBox(Str(res::CannotOpenText), mfError | mfOKButton);
    valid_ = false;
    RemoveIdleTask(this);
  } else {
    AddIdleTask(this);
  }
  ApplyLimits();
}

namespace {

// Without an application the time is 0, which equals the initial nextLookMs_, so a turn then looks
// at the file.
uint64_t NowMs() { return TProgram::application ? TProgram::application->terminal().NowMs() : 0; }

}  // namespace

// A turn either looks at the file, which includes a slice of the count, or only counts. It returns
// 0 while there is more to count, otherwise the milliseconds left until the next look: with
// nextLookMs_ at 5000 and now at 4600 that is 400. A read error ends the counting turns but not
// the looks.
int TLogViewer::IdleTurn() {
  const uint64_t now = NowMs();
  if (now >= nextLookMs_) {
    nextLookMs_ = now + kLookEveryMs;
    Refresh();
  } else {
    CountSlice();
  }
  if (!log_.Counted() && log_.ReadError() == 0) return 0;
  return static_cast<int>(std::min<uint64_t>(nextLookMs_ - std::min(now, nextLookMs_), kLookEveryMs));
}

void TLogViewer::Refresh() {
  // Has to be asked before the file is looked at: once new lines are known, a view that stood at
  // the end no longer does.
  const bool wasAtEnd = AtEnd();
  const LogFile::Change change = log_.Refresh();
  AfterChange(change, wasAtEnd);
  CountSlice();
}

void TLogViewer::AfterChange(LogFile::Change change, bool wasAtEnd) {
  switch (change) {
    case LogFile::Change::kNone:
      return;
    case LogFile::Change::kGrew:
      // Stays set over several looks, because more lines can arrive before the count has caught up
      // and AtEnd would by then say no.
      following_ = following_ || wasAtEnd;
      break;
    case LogFile::Change::kRestarted:
      following_ = wasAtEnd;
      // Positions in the old file mean nothing in the new one, so the view goes back to line
      // numbers and the highlighted match is forgotten.
      byPosition_ = found_ = false;
      extraWidth_ = 0;
      break;
    case LogFile::Change::kUnreadable:
      DrawView();
      MessageBox(Str(res::LogUnreadableText), mfError | mfOKButton);
      return;
  }
  ApplyLimits();
  DrawView();  // the last line may have grown
}

void TLogViewer::CountSlice() {
  if (!log_.Counted() && log_.ReadError() == 0) {
    const auto until = std::chrono::steady_clock::now() + kCountTurn;
    // With the default countPerTurn of 4 MiB and steps of 64 KiB a turn makes at most 64 steps.
    // The clock is read after a step, so even a slow disk gets one step done per turn.
    for (uint32_t done = 0; done < countPerTurn && log_.CountSome(kCountStep) && !log_.Counted() &&
                            std::chrono::steady_clock::now() < until;
         done += kCountStep) {
    }
    // The count reached the lines placed by position: from now on they have their numbers.
    if (byPosition_ && ScreenCounted(topPos_)) {
      byPosition_ = false;
      const int line = static_cast<int>(log_.LineNumberAt(topPos_));
      ApplyLimits();
      SetBars(delta.x, line);
      DrawView();
    } else {
      ApplyLimits();
    }
  }
  // Following waits for the whole count, since only then does GoToEnd know the number of the last
  // line.
  if (following_ && log_.Counted()) {
    following_ = false;
    GoToEnd();
  }
}

namespace {

// The line of `pos` as far as the count lets one guess: the counted lines' mean length.
int EstimateLine(LogFile& log, uint32_t pos) {
  const uint64_t lines = log.LineCount(), bytes = log.CountedBytes();
  if (pos <= bytes || bytes == 0) return static_cast<int>(std::min<uint64_t>(lines, 0x7FFFFFFF));
  // With 1000 lines counted in 50000 bytes, position 150000 gives 1000 + 100000 * 1000 / 50000 =
  // 3000. A position inside the counted part gives the plain line count instead, not its own line.
  const uint64_t guess = lines + (uint64_t(pos) - bytes) * std::max<uint64_t>(lines, 1) / bytes;
  return static_cast<int>(std::min<uint64_t>(guess, 0x7FFFFFFF));
}

}  // namespace

// Sets the range of the bars from what is known so far. By number that is the count; by position
// both the top line and the total are estimates, and the bar is moved to match them.
void TLogViewer::ApplyLimits() {
  const int width = static_cast<int>(std::min<uint32_t>(std::max<uint32_t>(log_.LongestLine(), extraWidth_), 0x7FFF));
  settingBars_ = true;
  if (!byPosition_) {
    SetLimit(width, static_cast<int>(std::min<uint32_t>(log_.LineCount(), 0x7FFFFFFF)));
    settingBars_ = false;
    // Fewer lines than before (a new file): the bars kept the view inside.
    TPoint d{hScrollBar ? hScrollBar->value : delta.x, vScrollBar ? vScrollBar->value : delta.y};
    // ScrollDraw ignored the bars during SetLimit, so a value they changed is carried over into
    // delta here.
    if (hScrollBar || vScrollBar) {
      if (d != delta) {
        delta = d;
        DrawView();
      }
    }
    return;
  }
  const int top = EstimateLine(log_, topPos_);
  // The estimate is raised to at least one full screen below the top line, so that rows - size.y
  // never falls below top.
  const int rows = std::max(EstimateLine(log_, log_.TextEnd()), top + size.y);
  SetLimit(width, rows);
  settingBars_ = false;
  // At the end of the log the bar goes to its lowest place even if the estimate disagrees: with
  // top 3000, rows 3040 and 13 screen rows it shows 3027 there, and 3000 anywhere else.
  SetBars(delta.x, AtEnd() ? rows - size.y : std::min(top, rows - size.y));
}

void TLogViewer::SetBars(int x, int y) {
  settingBars_ = true;
  if (hScrollBar) hScrollBar->SetValue(x);
  if (vScrollBar) vScrollBar->SetValue(y);
  settingBars_ = false;
  // Read back from the bars, so that delta holds what they accepted rather than what was asked
  // for.
  delta = {hScrollBar ? hScrollBar->value : std::max(0, x), vScrollBar ? vScrollBar->value : std::max(0, y)};
}

void TLogViewer::AttachBars(TScrollBar* h, TScrollBar* v) {
  hScrollBar = h;
  vScrollBar = v;
  ShowBars();
  // The place it had may lie beyond the first stretch: the count goes there first.
  while (!log_.Counted() && log_.LineCount() < static_cast<uint32_t>(storedDelta_.y) + static_cast<uint32_t>(size.y) &&
         log_.CountSome(kCountStep)) {
  }
  // The limits come before the scroll, because the stored place has to lie inside the range of the
  // bars.
  ApplyLimits();
  ScrollTo(storedDelta_.x, storedDelta_.y);
}

bool TLogViewer::Valid(uint16_t command) { return valid_ && TScroller::Valid(command); }

void TLogViewer::SetState(uint16_t aState, bool enable) {
  TScroller::SetState(aState, enable);
  if ((aState & sfExposed) && enable) ApplyLimits();
}

uint32_t TLogViewer::TopPosition() { return byPosition_ ? topPos_ : log_.LineStart(static_cast<uint32_t>(delta.y)); }

// Only the first start is looked up by number; the others follow from the row before with
// LineAfter. The result is empty when the view has no line to show.
std::vector<uint32_t> TLogViewer::RowStarts() {
  std::vector<uint32_t> rows;
  if (byPosition_) {
    uint32_t p = topPos_;
    if (p >= log_.TextEnd()) return rows;
    rows.push_back(p);
    while (static_cast<int>(rows.size()) < size.y && log_.LineAfter(p, p)) rows.push_back(p);
  } else {
    const uint32_t first = static_cast<uint32_t>(delta.y);
    for (uint32_t i = first; i < log_.LineCount() && static_cast<int>(i - first) < size.y; ++i)
      rows.push_back(i == first ? log_.LineStart(i) : [&] {
        uint32_t next = rows.back();
        return log_.LineAfter(next, next) ? next : log_.TextEnd();
      }());
  }
  return rows;
}

bool TLogViewer::AtEnd() {
  // While the count is unfinished a numbered view is never at the end, even on the last counted
  // line, since more lines may follow.
  if (!byPosition_) return log_.Counted() && delta.y + size.y >= static_cast<long long>(log_.LineCount());
  std::vector<uint32_t> rows = RowStarts();
  uint32_t next = 0;
  return rows.empty() || !log_.LineAfter(rows.back(), next);
}

void TLogViewer::Draw() {
  const uint8_t color = static_cast<uint8_t>(GetColor(1));
  const uint8_t marked = static_cast<uint8_t>(GetColor(2));
  // Where the line found last is on the screen, if it is.
  int foundRow = -1;
  std::vector<uint32_t> starts;
  // The row starts are needed only to place lines by position or to find the highlighted row;
  // otherwise the walk is spared.
  if (byPosition_ || found_) starts = RowStarts();
  if (found_)
    for (size_t y = 0; y < starts.size(); ++y)
      if (starts[y] == foundStart_) foundRow = static_cast<int>(y);
  for (int y = 0; y < size.y; ++y) {
    TDrawBuffer b;
    b.MoveChar(0, ' ', color, size.x);
    std::string text;
    if (byPosition_) {
      if (y < static_cast<int>(starts.size())) text = log_.LineAt(starts[static_cast<size_t>(y)]);
    } else {
      const long long line = static_cast<long long>(delta.y) + y;
      if (line < log_.LineCount()) text = log_.Line(static_cast<uint32_t>(line));
    }
    // The test also protects substr, which throws when the offset lies beyond the end of the text.
    if (delta.x < static_cast<int>(text.size()))
      b.MoveStr(0, std::string_view(text).substr(static_cast<size_t>(delta.x), static_cast<size_t>(size.x)), color);
    if (y == foundRow)
      for (uint32_t c = foundColumn_; c < foundColumn_ + foundLength_; ++c) {
        const long long x = static_cast<long long>(c) - delta.x;
        if (x >= 0 && x < size.x) b.PutAttribute(static_cast<int>(x), marked);
      }
    WriteLine(0, y, size.x, 1, b);
  }
}

// Fills the screen from start downwards, then moves start up for the rows left over: with 13 rows
// and only 5 lines from start on, the top line ends up 8 lines earlier. After that the view is
// placed by number if the count covers the screen, else by position.
void TLogViewer::ShowPosition(uint32_t start, int x) {
  // The line on top, unless the end of the log comes before the screen is full.
  uint32_t p = start;
  int rows = 1;
  while (rows < size.y && log_.LineAfter(p, p)) ++rows;
  for (p = start; rows < size.y && log_.LineBefore(p, p); ++rows) start = p;
  if (ScreenCounted(start)) {
    byPosition_ = false;
    const int line = static_cast<int>(log_.LineNumberAt(start));
    ApplyLimits();
    SetBars(x, line);
  } else {
    byPosition_ = true;
    topPos_ = start;
    // Set before ApplyLimits, which hands delta.x on to the horizontal bar.
    delta.x = x;
    ApplyLimits();
  }
  DrawView();
}

bool TLogViewer::ScreenCounted(uint32_t top) {
  if (log_.Counted()) return true;
  // LineNumberAt is asked only about positions the count has passed. A top line numbered 990 with
  // 13 rows then needs 1003 counted lines.
  if (top >= log_.CountedBytes()) return false;
  return log_.LineNumberAt(top) + static_cast<uint32_t>(std::max(size.y, 1)) <= log_.LineCount();
}

void TLogViewer::GoToEnd() {
  if (log_.Counted()) {
    byPosition_ = false;
    ApplyLimits();
    SetBars(delta.x, static_cast<int>(log_.LineCount()) - size.y);
    DrawView();
    return;
  }
  // Before the count is there: back from the end of the text, as many lines as fit.
  uint32_t p = log_.TextEnd();
  // Finds just the start of the last line; ShowPosition walks back over the rest of the screen.
  // With no line before the end the view stays as it is.
  if (!log_.LineBefore(p, p)) return;
  ShowPosition(p, delta.x);
}

void TLogViewer::ScrollDraw() {
  if (settingBars_) return;
  // A move by the user ends the following, otherwise the finished count would pull the view back
  // to the end.
  following_ = false;
  const TPoint d{hScrollBar ? hScrollBar->value : delta.x, vScrollBar ? vScrollBar->value : delta.y};
  if (!byPosition_) {
    TScroller::ScrollDraw();
    return;
  }
  // The bar holds an estimate here, so only the difference counts: from 3000 to 2999 walks one
  // line back from topPos_, whatever its real number is. A move of more than a screen is taken as
  // a jump.
  const int diff = d.y - delta.y;
  if (d.y == 0 || std::abs(diff) > size.y) {
    // A jump (Ctrl-PgUp, the indicator dragged): to the counted lines.
    byPosition_ = false;
    ApplyLimits();
    SetBars(d.x, d.y);
    DrawView();
    return;
  }
  uint32_t p = topPos_;
  for (int i = 0; i < std::abs(diff); ++i)
    if (!(diff < 0 ? log_.LineBefore(p, p) : log_.LineAfter(p, p))) break;
  ShowPosition(p, d.x);
}

void TLogViewer::ChangeBounds(const TRect& bounds) {
  settingBars_ = true;  // the bars follow the new size; that is no move of the sysop's
  TScroller::ChangeBounds(bounds);
  settingBars_ = false;
  if (byPosition_) {
    ShowPosition(topPos_, delta.x);  // a larger window at the end shows more lines
    return;
  }
  const TPoint d{hScrollBar ? hScrollBar->value : delta.x, vScrollBar ? vScrollBar->value : delta.y};
  if (d != delta) {
    delta = d;
    DrawView();
  }
}

void TLogViewer::HandleEvent(TEvent& event) {
  // Caught before the base class sees it, because the bar's range ends at the counted or estimated
  // lines, not at the real end. Once the count is complete the key takes the usual way.
  if (event.what == evKeyDown && event.keyDown.keyCode == kbCtrlPgDn && !log_.Counted()) {
    GoToEnd();
    ClearEvent(event);
    return;
  }
  TScroller::HandleEvent(event);
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmLogFind: {
      // A copy, so that Cancel or an empty line leaves the last text looked for as it was.
      std::string text = findText;
      if (RunLogFindDialog(text)) Find(text, true);
      break;
    }
    case cmLogFindNext:
    case cmLogFindPrevious:
      FindAgain(event.message.command == cmLogFindNext);
      break;
    default:
      return;
  }
  ClearEvent(event);
}

namespace {

// Esc while a search goes through the file stops it; other input meanwhile is dropped.
bool EscPressed() {
  TEvent e;
  while (TProgram::application && TProgram::application->PollEvent(e))
    if (e.what == evKeyDown && e.keyDown.keyCode == kbEsc) return true;
  return false;
}

}  // namespace

void TLogViewer::Find(const std::string& text, bool forward) {
  // An empty text is remembered too, without a search; FindAgain then asks for one.
  findText = text;
  if (!text.empty()) Search(TopPosition(), forward);
}

void TLogViewer::FindAgain(bool forward) {
  if (findText.empty()) {
    std::string text;
    if (RunLogFindDialog(text)) Find(text, forward);
    return;
  }
  // On from the line found last while it is on the screen, else from the top line.
  bool shown = false;
  if (found_)
    for (uint32_t s : RowStarts()) shown = shown || s == foundStart_;
  uint32_t from = shown ? foundStart_ : TopPosition();
  // Forward, the search starts on the line after the match, so a second occurrence in the same
  // line is passed over. After a match in the last line it starts at the end of the text.
  if (forward && shown && !log_.LineAfter(from, from)) from = log_.TextEnd();
  Search(from, forward);
}

void TLogViewer::Search(uint32_t from, bool forward) {
  uint32_t start = 0, column = 0;
  switch (log_.Find(findText, from, forward, EscPressed, start, column)) {
    case LogFile::Found::kYes: {
      found_ = true;
      foundStart_ = start;
      foundColumn_ = column;
      foundLength_ = static_cast<uint32_t>(findText.size());
      const int end = static_cast<int>(column + foundLength_);
      // The line found may lie beyond the count, so the width has to be raised before ShowPosition
      // sets the limits.
      extraWidth_ = std::max(extraWidth_, end);
      // Sideways only when the text is not in view already, then with what comes before it.
      int x = delta.x;
      if (static_cast<int>(column) < x || end > x + size.x)
        x = std::min(static_cast<int>(column), std::max(0, end - size.x + kFoundMargin));
      ShowPosition(start, x);
      break;
    }
    case LogFile::Found::kNo:
      MessageBox(Str(res::LogTextNotFoundText), mfInformation | mfOKButton);
      break;
    case LogFile::Found::kStopped:
      DrawView();
      break;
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
  // The window gets the viewer as a plain pointer and becomes its owner with Insert.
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
  // An event that is still a wheel turn after the base class was not used up by a view inside.
  if (event.what == evMouseWheel && viewer) viewer->HandleEvent(event);
}

void TLogWindow::MakeBars(TScrollBar*& h, TScrollBar*& v) {
  h = StandardScrollBar(this, sbHorizontal | sbHandleKeyboard);
  v = StandardScrollBar(this, sbVertical | sbHandleKeyboard);
}

void TLogWindow::Store(TStream& s) const {
  StoreWindowData(s, *this);
  // The viewer follows the window data, as the loading constructor expects; the bars are made anew
  // on loading.
  s.Put(viewer);
}

void RegisterLogViewerTypes() {
  if (!IsTypeRegistered(kLogViewerType)) RegisterType<TLogViewer>(kLogViewerType, "TLogViewer");
  if (!IsTypeRegistered(kLogWindowType)) RegisterType<TLogWindow>(kLogWindowType, "TLogWindow");
}

TLogWindow* OpenLogViewer() {
  // Has to come before the window is made, since the viewer's constructor sets this very flag.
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
