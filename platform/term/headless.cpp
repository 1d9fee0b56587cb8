/*
 * Plays a terminal in memory: the script methods queue steps, and Wait presents the screen, runs
 * the actions at the front of the queue and then uses the next step as time passing or as one
 * input event. Present copies changed cells from the shared screen buffer to shown_ and counts
 * them; Row, Text and CellAt read shown_, so they see only what was presented. The clock moves
 * only inside Wait.
 */
#include "platform/term/headless.h"

#include <algorithm>

#include "platform/codepage/cp437.h"

namespace kade::term {

HeadlessTerminal::HeadlessTerminal(int width, int height, int colors)
    : width_(width), height_(height), colors_(colors) {
  SetClock(1996, 3, 3, 9, 5, 7);
}

HeadlessTerminal::~HeadlessTerminal() {
  // The screen must not keep a pointer to a destroyed object, but a presenter set since then is
  // left in place.
  if (screen::CurrentPresenter() == this) screen::SetPresenter(nullptr);
}

void HeadlessTerminal::SetClock(int year, int month, int day, int hour, int minute, int second) {
  clock_ = {};
  // std::tm counts years from 1900 and months from 0, so March 1996 is 96 and 2.
  clock_.tm_year = year - 1900;
  clock_.tm_mon = month - 1;
  clock_.tm_mday = day;
  clock_.tm_hour = hour;
  clock_.tm_min = minute;
  clock_.tm_sec = second;
  clock_.tm_isdst = 0;
}

std::tm HeadlessTerminal::LocalTime() const {
  std::tm t = clock_;
  // The seconds may pass 59 here: 9:05:07 after 60000 ms has 67 seconds, which timegm turns into
  // 9:06:07. It works in UTC, so the local time zone cannot shift the result.
  t.tm_sec += static_cast<int>(nowMs_ / 1000);
  timegm(&t);  // normalises the fields
  return t;
}

void HeadlessTerminal::Key(uint16_t keyCode, uint8_t charCode, uint8_t shift) {
  script_.push_back({Step::kInput, InputEvent::Key(keyCode, charCode, shift), 0, {}});
}

void HeadlessTerminal::Type(std::string_view text) {
  for (char c : text) {
    // Without the cast a byte such as 0x80 could be sign-extended to the key code 0xFF80. The code
    // is the bare character, without the scan code that InputDecoder adds for ASCII.
    uint8_t ch = static_cast<uint8_t>(c);
    Key(ch, ch, 0);
  }
}

void HeadlessTerminal::Mouse(MouseReport::Action action, int x, int y, int button) {
  MouseReport m;
  m.x = x;
  m.y = y;
  m.button = static_cast<uint8_t>(button);
  m.action = action;
  script_.push_back({Step::kInput, InputEvent::Mouse(m), 0, {}});
}

void HeadlessTerminal::Click(int x, int y, int button) {
  Mouse(MouseReport::kPress, x, y, button);
  Mouse(MouseReport::kRelease, x, y, button);
}

void HeadlessTerminal::ResizeTo(int width, int height) {
  // The terminal changes size only when Wait reaches this step.
  script_.push_back({Step::kInput, InputEvent::Resize(width, height), 0, {}});
}

void HeadlessTerminal::Pause(int ms) { script_.push_back({Step::kPause, {}, ms, {}}); }

void HeadlessTerminal::Then(std::function<void()> action) {
  script_.push_back({Step::kAction, {}, 0, std::move(action)});
}

void HeadlessTerminal::Start() {
  started_ = true;
  screen::Screen().Resize(width_, height_);
  screen::Screen().MarkAllDirty();
  screen::SetPresenter(this);
}

void HeadlessTerminal::Stop() {
  started_ = false;
  if (screen::CurrentPresenter() == this) screen::SetPresenter(nullptr);
}

void HeadlessTerminal::Suspend() {
  ++suspends_;
  started_ = false;
}

void HeadlessTerminal::Resume() {
  started_ = true;
  // shown_ is kept, so the next Present compares every row but counts only cells that differ.
  screen::Screen().MarkAllDirty();
}

bool HeadlessTerminal::InputPending() { return !script_.empty() && script_.front().kind == Step::kInput; }

bool HeadlessTerminal::Wait(int timeoutMs, std::vector<InputEvent>& out) {
  Present();
  while (!script_.empty() && script_.front().kind == Step::kAction) {
    auto action = std::move(script_.front().action);
    // The step leaves the queue before it runs, so an action may queue more steps, which go to the
    // end, or call Wait itself.
    script_.pop_front();
    action();
  }
  if (script_.empty()) throw ScriptEnded();
  Step& s = script_.front();
  if (s.kind == Step::kPause) {
    // Time passes up to the caller's timeout; what is left of the pause stays queued.
    int step = timeoutMs < 0 ? s.ms : std::min(s.ms, timeoutMs);
    // With a timeout of 0 nothing would move and a polling caller would never get past the pause,
    // so all of it passes at once. With a timeout of 300, Pause(1000) takes four Waits: 300, 300,
    // 300 and 100 ms.
    if (step <= 0) step = s.ms;
    nowMs_ += static_cast<uint64_t>(step);
    s.ms -= step;
    if (s.ms <= 0) script_.pop_front();
    return false;
  }
  // A copy, because pop_front destroys the step that s refers to.
  InputEvent e = s.event;
  script_.pop_front();
  if (e.kind == InputEvent::kResize) {
    width_ = e.width;
    height_ = e.height;
  }
  const size_t before = out.size();
  out.push_back(e);
  if (!ScreenFits(width_, height_)) DropBlindInput(out, before);
  // Puts at least 1 ms between events, such as the press and release of a Click.
  nowMs_ += 1;
  return true;
}

void HeadlessTerminal::ShowSmallTerminalNotice() {
  if (shownW_ != width_ || shownH_ != height_) {
    shownW_ = width_;
    shownH_ = height_;
    // Cells drawn below carry 0x07, so none equals this filler and after a size change the whole
    // notice counts as sent.
    shown_.assign(static_cast<size_t>(shownW_ * shownH_), screen::Cell{0, 0});
  }
  const std::string notice = SmallTerminalNotice(width_, height_);
  for (int y = 0; y < shownH_; ++y)
    for (int x = 0; x < shownW_; ++x) {
      const size_t i = static_cast<size_t>(x);
      screen::Cell c{static_cast<uint8_t>(y == 0 && i < notice.size() ? notice[i] : ' '), 0x07};
      screen::Cell& old = shown_[static_cast<size_t>(y * shownW_ + x)];
      if (!(c == old)) {
        old = c;
        ++lastCellsSent_;
      }
    }
  noticeShown_ = true;
}

void HeadlessTerminal::Present() {
  screen::ScreenBuffer& s = screen::Screen();
  ++presents_;
  lastCellsSent_ = 0;
  if (!ScreenFits(width_, height_)) {
    ShowSmallTerminalNotice();
    // Returns with the dirty rows still marked, so what the program draws meanwhile is not lost.
    cellsSent_ += lastCellsSent_;
    return;
  }
  if (noticeShown_) {
    // Back from the notice: the whole screen again, as a real terminal needs it.
    noticeShown_ = false;
    // Forces the size mismatch below, which empties shown_ and marks all rows.
    shownW_ = shownH_ = 0;
  }
  // The size comes from the screen buffer, not from width_ and height_: after a resize the old
  // layout shows until the buffer is resized.
  if (shownW_ != s.width() || shownH_ != s.height()) {
    shownW_ = s.width();
    shownH_ = s.height();
    shown_.assign(static_cast<size_t>(shownW_ * shownH_), screen::Cell{0, 0});
    s.MarkAllDirty();
  }
  for (int y = 0; y < shownH_; ++y) {
    if (!s.RowDirty(y)) continue;
    for (int x = 0; x < shownW_; ++x) {
      screen::Cell c = s.At(x, y);
      screen::Cell& old = shown_[static_cast<size_t>(y * shownW_ + x)];
      // A dirty row may hold unchanged cells; only real differences count as sent.
      if (!(c == old)) {
        old = c;
        ++lastCellsSent_;
      }
    }
  }
  s.ClearDirty();
  cellsSent_ += lastCellsSent_;
}

screen::Cell HeadlessTerminal::CellAt(int x, int y) const {
  // Before the first Present the shown size is 0 x 0, so every place gives the default cell.
  if (x < 0 || y < 0 || x >= shownW_ || y >= shownH_) return {};
  return shown_[static_cast<size_t>(y * shownW_ + x)];
}

std::string HeadlessTerminal::Row(int y) const {
  std::string bytes;
  for (int x = 0; x < shownW_; ++x) bytes.push_back(static_cast<char>(CellAt(x, y).ch));
  return codepage::Cp437ToUtf8(bytes);
}

std::string HeadlessTerminal::Text() const {
  std::string t;
  for (int y = 0; y < shownH_; ++y) {
    t += Row(y);
    // The line break keeps Shows from matching text that runs over from one row to the next.
    t += '\n';
  }
  return t;
}

}  // namespace kade::term
