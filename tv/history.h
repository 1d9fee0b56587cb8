// History lists beside input lines: the small down-arrow button at the right end of an
// input line, and the list window it opens with the earlier entries of its history id
// (the lists themselves are kept in histlist.h and saved with the desktop).
//
// A click on the button, or Down while its line has the focus, opens the list under the
// line (its frame over the line), newest entry first; Enter or a double click takes the
// focused entry into the line, Esc or a click outside the list leaves the line as it was.
// The line's text is recorded in the list when a button of the dialog is pressed
// (cmRecordHistory: OK, also by Enter, but not Esc) and when the list is opened. Colours:
// the dialog entries 22 (the sides) and 23 (the arrow); the list window uses 19-21, 24, 25.
#pragma once

#include <cstdint>
#include <string>

#include "tv/inputline.h"
#include "tv/listview.h"
#include "tv/window.h"

namespace kade::tv {

// The entries of one history id, newest first.
class THistoryViewer : public TListViewer {
 public:
  THistoryViewer(const TRect& bounds, TScrollBar* vScrollBar, uint8_t historyId);
  std::string GetText(int item, int maxLen) override;
  void HandleEvent(TEvent& event) override;
  const TPalette& GetPalette() const override;
  // Width of the longest entry.
  int HistoryWidth() const;

  uint8_t historyId;
};

class THistoryWindow : public TWindow {
 public:
  THistoryWindow(const TRect& bounds, uint8_t historyId);
  void HandleEvent(TEvent& event) override;
  const TPalette& GetPalette() const override;
  // The focused entry ("" when the list is empty).
  std::string GetSelection() const;

  THistoryViewer* viewer = nullptr;
};

class THistory : public TView {
 public:
  THistory(const TRect& bounds, TInputLine* link, uint8_t historyId);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  const TPalette& GetPalette() const override;
  // Records the line's text in its list (an empty text is not recorded).
  void RecordHistory();
  // Opens the list; with OK its entry goes into the line.
  void OpenList();
  virtual THistoryWindow* InitHistoryWindow(const TRect& bounds);

  TInputLine* link;
  uint8_t historyId;
  // Whether opening the list first records the line's text (off where only names the
  // dialog accepted belong in the list, as in the file dialog).
  bool recordOnOpen = true;
};

}  // namespace kade::tv
