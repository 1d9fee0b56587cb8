// The colour dialog: the sysop picks a group of screen elements, an item in it, and the
// item's foreground (16 colours) and background (8 colours); a sample shows the result.
// The dialog edits its own copy of an application palette; the caller takes the copy back
// when the dialog was not cancelled.
//
// The dialog remembers the group it showed last and the item it showed last in each group,
// for the whole run; the desktop file stores these indexes (StoreColorIndexes).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tv/dialogs.h"
#include "tv/listview.h"
#include "tv/objstream.h"

namespace kade::tv {

struct TColorItem {
  std::string name;
  uint8_t index;  // 1-based entry of the application palette
};

struct TColorGroup {
  std::string name;
  std::vector<TColorItem> items;
};

// The framework's colour items: the desktop, the menus, the gray dialogs (the dialog items
// follow the dialog palette's numbering).
TColorGroup DesktopColorItems();
TColorGroup MenuColorItems();
TColorGroup DialogColorItems();

// The colours of one item's attribute: a 4 x 4 field of the 16 foregrounds or a 4 x 2 field
// of the 8 backgrounds. Arrows and the mouse choose; every change calls onChange.
class TColorSelector : public TView {
 public:
  enum Kind { kForeground, kBackground };
  TColorSelector(const TRect& bounds, Kind kind);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetColor(uint8_t c);
  uint8_t color = 0;
  Kind kind;
  std::function<void()> onChange;

 private:
  int Count() const { return kind == kForeground ? 16 : 8; }
};

// A line of sample text in the attribute being edited.
class TColorDisplay : public TView {
 public:
  TColorDisplay(const TRect& bounds, std::string text);
  void Draw() override;
  void SetAttribute(uint8_t a);
  uint8_t attribute = 0x07;

 private:
  std::string text_;
};

class TColorDialog : public TDialog {
 public:
  // palette: the palette to edit (a copy is kept); groups in their order. It opens at the
  // remembered group and item.
  TColorDialog(const TPalette& palette, std::vector<TColorGroup> groups);
  // The palette as edited so far.
  const TPalette& palette() const { return palette_; }
  // The entry the selectors edit now (1-based), and which group and item that is.
  uint8_t CurrentIndex() const;
  int group() const;
  int item() const;

  TStringListViewer* groupList = nullptr;
  TStringListViewer* itemList = nullptr;
  TColorSelector* foreground = nullptr;
  TColorSelector* background = nullptr;
  TColorDisplay* display = nullptr;

 private:
  void GroupChanged();
  void ItemChanged();
  void ColorChanged();

  TPalette palette_;
  std::vector<TColorGroup> groups_;
};

// Runs the colour dialog with the three groups on a copy of palette; unless it is
// cancelled, palette receives the edited copy. Returns the command that ended it.
uint16_t RunColorDialog(TPalette& palette, uint16_t helpCtx);

// The remembered indexes: empty until the dialog has run; else the group index followed
// by each group's item index.
std::vector<uint8_t>& ColorIndexes();
// Stored as one length byte and that many bytes (0 when the dialog has not run).
void StoreColorIndexes(TStream& s);
void LoadColorIndexes(TStream& s);

}  // namespace kade::tv
