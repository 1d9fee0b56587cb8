/*
 * Holds the program's text screen in memory and decides when it is shown. Writers change cells,
 * which marks their rows dirty; PresentNow hands over to the installed presenter, which reads the
 * dirty rows and clears the marks. The generation counter rises with changes and full redraw
 * requests, but not with ClearDirty or SetCursor. Buffer, presenter and last showing time are
 * process-wide and carry no lock.
 */
#include "platform/screen/screen.h"

#include <algorithm>
#include <chrono>

namespace kade::screen {

namespace {

constexpr int kMinWidth = 80;
constexpr int kMinHeight = 24;

}  // namespace

ScreenBuffer::ScreenBuffer(int width, int height)
    : width_(std::max(width, kMinWidth)),
      height_(std::max(height, kMinHeight)),
      cells_(static_cast<size_t>(width_) * static_cast<size_t>(height_)),
      dirty_(static_cast<size_t>(height_), true) {}

void ScreenBuffer::Resize(int width, int height) {
  width = std::max(width, kMinWidth);
  height = std::max(height, kMinHeight);
  if (width == width_ && height == height_) return;
  // Copied cell by cell because the row stride changes: going from 80 to 100 columns, cell (5,2)
  // moves from index 165 to 205. Cells with no old content keep the default blank.
  std::vector<Cell> cells(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < std::min(height, height_); ++y)
    for (int x = 0; x < std::min(width, width_); ++x)
      cells[static_cast<size_t>(y * width + x)] = cells_[static_cast<size_t>(y * width_ + x)];
  cells_ = std::move(cells);
  width_ = width;
  height_ = height;
  dirty_.assign(static_cast<size_t>(height_), true);
  cursorX_ = std::min(cursorX_, width_ - 1);
  cursorY_ = std::min(cursorY_, height_ - 1);
  ++generation_;
}

Cell ScreenBuffer::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Cell{};
  return cells_[static_cast<size_t>(y * width_ + x)];
}

void ScreenBuffer::Put(int x, int y, Cell cell) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Cell& c = cells_[static_cast<size_t>(y * width_ + x)];
  // An equal cell leaves the row clean, so redrawing an unchanged view costs no output.
  if (c == cell) return;
  c = cell;
  dirty_[static_cast<size_t>(y)] = true;
  ++generation_;
}

void ScreenBuffer::Put(int x, int y, uint8_t ch, uint8_t attr) { Put(x, y, Cell{ch, attr}); }

void ScreenBuffer::Fill(int x, int y, int count, Cell cell) {
  if (y < 0 || y >= height_) return;
  // Clips both ends: x = -3 with count 5 fills columns 0 and 1.
  int from = std::max(x, 0);
  int to = std::min(x + count, width_);
  for (int i = from; i < to; ++i) Put(i, y, cell);
}

void ScreenBuffer::Clear(uint8_t attr) {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', attr});
  MarkAllDirty();
}

void ScreenBuffer::ScrollUp(int top, int bottom, int lines, uint8_t attr) {
  top = std::max(top, 0);
  bottom = std::min(bottom, height_ - 1);
  if (top > bottom || lines <= 0) return;
  lines = std::min(lines, bottom - top + 1);
  auto row = [this](int y) { return cells_.begin() + static_cast<std::ptrdiff_t>(y) * width_; };
  // The forward copy is right for overlapping rows because the target starts before the source.
  // With `lines` equal to the whole region it copies nothing and the fill blanks it all.
  std::copy(row(top + lines), row(bottom + 1), row(top));
  std::fill(row(bottom + 1 - lines), row(bottom + 1), Cell{' ', attr});
  for (int y = top; y <= bottom; ++y) dirty_[static_cast<size_t>(y)] = true;
  ++generation_;
}

std::string ScreenBuffer::RowText(int y) const {
  if (y < 0 || y >= height_) return {};
  std::string text(static_cast<size_t>(width_), ' ');
  for (int x = 0; x < width_; ++x) text[static_cast<size_t>(x)] = static_cast<char>(At(x, y).ch);
  return text;
}

void ScreenBuffer::MarkAllDirty() {
  dirty_.assign(static_cast<size_t>(height_), true);
  ++generation_;
}

void ScreenBuffer::ClearDirty() { dirty_.assign(static_cast<size_t>(height_), false); }

// Marks no row dirty, so a presenter has to read the cursor on every showing.
void ScreenBuffer::SetCursor(int x, int y, bool visible, bool block) {
  cursorX_ = std::clamp(x, 0, width_ - 1);
  cursorY_ = std::clamp(y, 0, height_ - 1);
  cursorVisible_ = visible;
  cursorBlock_ = block;
}

ScreenBuffer& Screen() {
  static ScreenBuffer screen;
  return screen;
}

// ---- Presenting ------------------------------------------------------------------------------

namespace {

Presenter* g_presenter = nullptr;
std::chrono::steady_clock::time_point g_lastPresent{};
// Often enough that progress looks live, seldom enough that output never slows a job.
constexpr auto kPresentInterval = std::chrono::milliseconds(30);

}  // namespace

void SetPresenter(Presenter* presenter) { g_presenter = presenter; }
Presenter* CurrentPresenter() { return g_presenter; }

void PresentNow() {
  if (g_presenter == nullptr) return;
  g_presenter->Present();
  // Taken after Present returns, so a slow terminal still gets the full pause.
  g_lastPresent = std::chrono::steady_clock::now();
}

void PresentSoon() {
  if (g_presenter == nullptr) return;
  // A call that comes too early shows nothing and arms no timer; the rows stay dirty for the next
  // showing.
  if (std::chrono::steady_clock::now() - g_lastPresent >= kPresentInterval) PresentNow();
}

}  // namespace kade::screen
