// The list viewer: a column of items of which one has the focus, scrolled by a vertical
// scroll bar. Arrows, PgUp, PgDn, Home, End (and Ctrl-PgUp, Ctrl-PgDn) move the focus; a
// click focuses an item, a double click or the space bar selects it, which
// broadcasts cmListItemSelected to the owner (infoPtr: the list). The wheel scrolls the
// focus three items. Colours are entries of a dialog: 26 normal (for an active and an
// inactive list), 27 focused, 28 selected (the focused item of a list without the focus),
// 29 divider.
#pragma once

#include <string>
#include <vector>

#include "tv/scroller.h"

namespace kade::tv {

class TListViewer : public TView {
 public:
  TListViewer(const TRect& bounds, TScrollBar* vScrollBar);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  void ChangeBounds(const TRect& bounds) override;
  const TPalette& GetPalette() const override;

  // The text of item (cut to width by the caller).
  virtual std::string GetText(int item, int maxLen) = 0;
  virtual bool IsSelected(int item) const { return item == focused; }
  // Moves the focus (kept inside the range) and scrolls so it can be seen.
  virtual void FocusItem(int item);
  // Focuses the item and tells the owner it was chosen.
  virtual void SelectItem(int item);
  void SetRange(int aRange);

  TScrollBar* vScrollBar;
  int range = 0;
  int focused = 0;
  int topItem = 0;

 private:
  void FocusItemNum(int item);
};

// A list viewer over a list of texts.
class TStringListViewer : public TListViewer {
 public:
  TStringListViewer(const TRect& bounds, TScrollBar* vScrollBar, std::vector<std::string> items);
  std::string GetText(int item, int maxLen) override;
  void NewList(std::vector<std::string> items);
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
};

}  // namespace kade::tv
