// The PC text screen: one buffer of cells (a CP437 character and a PC colour attribute),
// the size of the terminal and at least 80 x 24 (a smaller terminal shows a notice instead,
// see platform/term/terminal.h). Views and the console draw into it; a
// terminal back end (platform/term) shows it by sending only the cells that changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kade::screen {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;  // foreground in bits 0-3, background in bits 4-6, blink bit 7
  bool operator==(const Cell&) const = default;
};

class ScreenBuffer {
 public:
  ScreenBuffer(int width = 80, int height = 25);
  int width() const { return width_; }
  int height() const { return height_; }
  // Resizes to at least 80 x 24; the contents are kept where they fit.
  void Resize(int width, int height);

  // 0-based; reads outside give a blank cell, writes outside are dropped.
  Cell At(int x, int y) const;
  void Put(int x, int y, Cell cell);
  void Put(int x, int y, uint8_t ch, uint8_t attr);
  void Fill(int x, int y, int count, Cell cell);
  void Clear(uint8_t attr = 0x07);
  // Moves rows top+lines..bottom (0-based, inclusive) up by `lines` and fills the rows
  // that come free with blanks in `attr` (the console's scrolling).
  void ScrollUp(int top, int bottom, int lines, uint8_t attr);

  // The characters of row y as bytes (tests read the screen as text).
  std::string RowText(int y) const;

  // Dirty tracking: the back end asks which rows changed since it last looked.
  bool RowDirty(int y) const { return dirty_[static_cast<size_t>(y)]; }
  void MarkAllDirty();
  void ClearDirty();
  uint64_t generation() const { return generation_; }

  // Hardware cursor, 0-based; hidden when not visible. A block cursor marks overwriting.
  void SetCursor(int x, int y, bool visible, bool block = false);
  int cursorX() const { return cursorX_; }
  int cursorY() const { return cursorY_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool cursorBlock() const { return cursorBlock_; }

 private:
  int width_, height_;
  std::vector<Cell> cells_;
  std::vector<bool> dirty_;
  uint64_t generation_ = 0;
  int cursorX_ = 0, cursorY_ = 0;
  bool cursorVisible_ = false;
  bool cursorBlock_ = false;
};

// The one screen of the program.
ScreenBuffer& Screen();

// Something that shows the screen (the terminal back end). Present() sends what changed.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void Present() = 0;
};
void SetPresenter(Presenter* presenter);
Presenter* CurrentPresenter();
// Shows the screen now.
void PresentNow();
// Shows the screen when the last showing is older than a few tens of milliseconds; the
// console calls it while long jobs write progress.
void PresentSoon();

}  // namespace kade::screen
