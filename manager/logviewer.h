// The BBS log viewer: a window that shows the log file of the configuration (line 12 of
// KADE.CFG), read-only, not modal, one at a time (cmViewLog's busy flag).
//
// TLogViewer is the scroller inside the window; it reads the file through LogFile, which
// keeps only a sparse index of the lines. The first screen is drawn from the first stretch
// of the file; the rest is counted in the background of the event loop (an idle task), and
// the vertical scroll bar grows as the count goes on. Ctrl-PgDn shows the last screen at
// once: before the count is there, the viewer walks back from the end of the file and
// places its lines by position, and gives them their numbers when the count arrives.
//
// The viewer looks at the file once a second. While it shows the last line, lines the BBS
// appends come into view; scrolled up, it stays where it is and only the limits grow. A
// log that became shorter, was rewritten or replaced (rotation) is read again from its
// start. A file that can no longer be read gets one message and stays as it was shown.
//
// Ctrl-F asks for a text (with a history list) and moves the view to the next line that
// holds it, case-blind, from the top line down; F3 finds the next one, Shift-F3 the one
// before. The match is shown highlighted; Esc stops a search through a large log. The
// status line shows these keys while the window is in front (help context 4).
//
// Every byte is drawn as its CP437 glyph, control bytes included, so nothing in the log
// reaches the terminal as a control sequence.
//
// Both travel through the desktop file (stream types 10080 and 10081, layout in
// docs/formats/dsk.md). A viewer loaded from a stream reads its file again; one whose file
// no longer opens is not valid, and the desktop drops its window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door/logfile.h"
#include "resources/kadehlp_contexts.h"
#include "tv/app.h"
#include "tv/scroller.h"
#include "tv/viewstream.h"
#include "tv/window.h"

namespace kade {

inline constexpr uint16_t kLogViewerType = 10080;
inline constexpr uint16_t kLogWindowType = 10081;
// The viewer's commands (the status line binds Ctrl-F, F3 and Shift-F3 to them).
inline constexpr uint16_t cmLogFind = 1030, cmLogFindNext = 1031, cmLogFindPrevious = 1032;
inline constexpr uint16_t kbShiftF3 = tv::kbShiftF1 + 0x0200;

class TLogViewer : public tv::TScroller, private tv::TIdleTask {
 public:
  // Sets the log viewer's busy flag and reads fileName (ReadFile).
  TLogViewer(const tv::TRect& bounds, tv::TScrollBar* h, tv::TScrollBar* v, std::string fileName);
  // Loads the stored scroller data and file name and reads the file; does not set the busy
  // flag. The window attaches its scroll bars afterwards (AttachBars).
  explicit TLogViewer(tv::TStream& s);
  // Clears the busy flag.
  ~TLogViewer() override;

  void Draw() override;
  void HandleEvent(tv::TEvent& event) override;
  void ScrollDraw() override;
  void ChangeBounds(const tv::TRect& bounds) override;
  void SetState(uint16_t aState, bool enable) override;
  bool Valid(uint16_t command) override;
  void Store(tv::TStream& s) const;

  // Reads the file: on failure resource string 2 is shown and the viewer is not valid.
  void ReadFile(const std::string& fileName);
  void AttachBars(tv::TScrollBar* h, tv::TScrollBar* v);

  // The view's last screen (Ctrl-PgDn).
  void GoToEnd();
  // Looks for the text from the top line down (or, backward, up from it); shows the line
  // found, or the framework's message when there is none.
  void Find(const std::string& text, bool forward);
  // The next or previous line with the last text looked for (asks for one when none).
  void FindAgain(bool forward);
  // One look at the file and one slice of the count, as the idle turn does them.
  void Refresh();

  const std::string& fileName() const { return fileName_; }
  LogFile& log() { return log_; }
  bool valid() const { return valid_; }
  // The top line's file position, and whether its number is not known yet (the count has
  // not reached it).
  uint32_t TopPosition();
  bool placedByPosition() const { return byPosition_; }
  // The text looked for last (shared by every log viewer, like the input line's history).
  static std::string findText;
  // How much of the file one idle turn counts at most (a turn also ends after a few
  // milliseconds, so keys stay quick on a slow disk).
  static uint32_t countPerTurn;

 private:
  TLogViewer(const tv::ScrollerData& d, tv::TStream& s);
  int IdleTurn() override;
  void CountSlice();
  // Limits from the count; by position, an estimate of the lines from the bytes left.
  void ApplyLimits();
  // Moves the bars without taking it as the sysop's move.
  void SetBars(int x, int y);
  bool AtEnd();
  // The view at the line that starts at `start` (the top line where the end allows).
  void ShowPosition(uint32_t start, int x);
  // Whether the count went through every line of a screen from `top` on.
  bool ScreenCounted(uint32_t top);
  // Starts of the lines on the rows, from the top row down (fewer at the end).
  std::vector<uint32_t> RowStarts();
  void AfterChange(LogFile::Change change, bool wasAtEnd);
  // The search behind Find and FindAgain, from a line start.
  void Search(uint32_t from, bool forward);

  std::string fileName_;
  LogFile log_;
  bool valid_ = true;
  tv::TPoint storedDelta_;
  bool byPosition_ = false;  // the top line is topPos_, its number only estimated
  uint32_t topPos_ = 0;
  bool settingBars_ = false;
  bool following_ = false;  // at the end when lines came: stay at the end as they are counted
  uint64_t nextLookMs_ = 0;
  // The line found last: its start, where the text is in it, its length.
  bool found_ = false;
  uint32_t foundStart_ = 0, foundColumn_ = 0, foundLength_ = 0;
  int extraWidth_ = 0;  // a found line wider than the counted lines
};

class TLogWindow : public tv::TWindow {
 public:
  // A window at bounds titled with the file name, its interior one TLogViewer with both
  // standard scroll bars (which also take keys).
  TLogWindow(const tv::TRect& bounds, const std::string& fileName);
  explicit TLogWindow(tv::TStream& s);
  void Store(tv::TStream& s) const;
  // A wheel turn anywhere over the window (its frame included) scrolls the log.
  void HandleEvent(tv::TEvent& event) override;

  TLogViewer* viewer = nullptr;

 private:
  TLogWindow(const tv::WindowData& d, tv::TStream& s);
  void MakeBars(tv::TScrollBar*& h, tv::TScrollBar*& v);
};

// Registers stream types 10080 and 10081 (once).
void RegisterLogViewerTypes();

// cmViewLog: unless a log viewer exists, a 72 x 15 window on the configured log file,
// centred on the desktop, help context 4; nothing opens when the file cannot be read.
// Returns the window inserted, or nullptr.
TLogWindow* OpenLogViewer();

}  // namespace kade
