/*
 * Edits the attributes of an application palette in a modal dialog. Focus in the group list
 * refills the item list, focus in the item list loads that item's attribute into the two selectors
 * and the sample, and a change in a selector writes the combined attribute back to the dialog's
 * own palette copy. These links are callbacks that the constructor sets once the views exist. The
 * last group and items are kept in one list shared by the whole run, which can be stored in a
 * stream and loaded again.
 */
#include "tv/colorsel.h"

#include <algorithm>

#include "tv/app.h"

namespace kade::tv {

namespace {

// A string list that reports every change of its focus.
class TNotifyList : public TStringListViewer {
 public:
  using TStringListViewer::TStringListViewer;
  // Compares focused before and after the base call, so a call that leaves the focus where it was
  // stays silent unless force is set.
  void FocusItem(int item) override {
    int before = focused;
    TStringListViewer::FocusItem(item);
    if (onFocus && (focused != before || force)) onFocus();
  }
  std::function<void()> onFocus;
  // Asks for the callback even when the index does not change. Item 0 of a newly filled list is a
  // different item from the old item 0, so the index alone cannot tell.
  bool force = false;
};

std::vector<std::string> Names(const std::vector<TColorGroup>& groups) {
  std::vector<std::string> out;
  for (const TColorGroup& g : groups) out.push_back(g.name);
  return out;
}

std::vector<std::string> Names(const TColorGroup& group) {
  std::vector<std::string> out;
  for (const TColorItem& i : group.items) out.push_back(i.name);
  return out;
}

// Dialog entries start after the desktop (1), the menus (2-7) and the three window kinds
// (8-31) of the application palette.
constexpr uint8_t kGrayDialogBase = 31;

}  // namespace

TColorGroup DesktopColorItems() { return {"Desktop", {{"Color", 1}}}; }

TColorGroup MenuColorItems() {
  return {"Menus",
          {{"Normal", 2},
           {"Disabled", 3},
           {"Shortcut", 4},
           {"Selected", 5},
           {"Selected disabled", 6},
           {"Shortcut selected", 7}}};
}

// The order of the names is the numbering: name i gets entry kGrayDialogBase + 1 + i, so "Frame
// passive" is 32 and the 31st name, "Cluster disabled", is 62. A name put in the middle would
// shift the ones after it.
TColorGroup DialogColorItems() {
  static const char* const kNames[] = {
      "Frame passive",    "Frame active",     "Frame icons",      "Scroll bar page",  "Scroll bar icons",
      "Static text",      "Label normal",     "Label selected",   "Label shortcut",   "Button normal",
      "Button default",   "Button selected",  "Button disabled",  "Button shortcut",  "Button shadow",
      "Cluster normal",   "Cluster selected", "Cluster shortcut", "Input normal",     "Input selected",
      "Input arrow",      "History button",   "History sides",    "History bar page", "History bar icons",
      "List normal",      "List focused",     "List selected",    "List divider",     "Information pane",
      "Cluster disabled",
  };
  TColorGroup g{"Dialogs", {}};
  for (size_t i = 0; i < std::size(kNames); ++i)
    g.items.push_back({kNames[i], static_cast<uint8_t>(kGrayDialogBase + 1 + i)});
  return g;
}

// ---- Selector and sample -------------------------------------------------------------------

TColorSelector::TColorSelector(const TRect& bounds, Kind aKind) : TView(bounds), kind(aKind) {
  options |= ofSelectable | ofFirstClick;
}

void TColorSelector::Draw() {
  for (int y = 0; y < size.y; ++y) {
    TDrawBuffer b;
    b.MoveChar(0, ' ', 0x70, size.x);
    for (int x = 0; x < 4; ++x) {
      // Four cells of three columns to a row: colour 6 stands in row 1 at column 6.
      const int c = y * 4 + x;
      if (c >= Count()) break;
      const uint8_t attr = kind == kForeground ? static_cast<uint8_t>(c) : static_cast<uint8_t>(c << 4);
      // The full block shows the foreground part of the attribute, the space its background part.
      const uint8_t ch = kind == kForeground ? 0xDB : ' ';
      b.MoveChar(x * 3, ch, attr, 3);
      if (c == color) {
        // The chosen colour carries a mark in a colour that stands out against it.
        const uint8_t back = static_cast<uint8_t>(c & 7);
        // The mark's background has three bits, so a bright colour uses its dark partner: colour
        // 12 gives back 4 and the mark 0x4F. Black, blue and red get a white mark, the others a
        // black one.
        const uint8_t mark = static_cast<uint8_t>((back << 4) | (back == 0 || back == 1 || back == 4 ? 0x0F : 0x00));
        b.MoveChar(x * 3 + 1, 0x08, mark, 1);
      }
    }
    WriteLine(0, y, size.x, 1, b);
  }
}

// Wraps c into the range of the field. Setting the colour already shown neither redraws nor calls
// onChange.
void TColorSelector::SetColor(uint8_t c) {
  c = static_cast<uint8_t>(c % Count());
  if (c == color) return;
  color = c;
  DrawView();
  if (onChange) onChange();
}

void TColorSelector::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.what == evMouseDown) {
    do {
      TPoint p = MakeLocal(event.mouse.where);
      // Four cells of three columns make 12; a click at column 7 of row 2 picks 2 * 4 + 7 / 3 =
      // 10. The loop goes on while the button is held, so the colour follows a drag.
      if (MouseInView(event.mouse.where) && p.x < 12) {
        int c = p.y * 4 + p.x / 3;
        if (c < Count()) SetColor(static_cast<uint8_t>(c));
      }
    } while (MouseEvent(event, evMouseMove));
    ClearEvent(event);
  } else if (event.what == evKeyDown && (state & sfFocused)) {
    const int n = Count();
    int c = color;
    switch (event.keyDown.keyCode) {
      case kbLeft:
        // Adding n first keeps the remainder from going negative: Left from 0 gives 15 of 16
        // colours, and Up from 1 gives 13.
        c = (c + n - 1) % n;
        break;
      case kbRight:
        c = (c + 1) % n;
        break;
      case kbUp:
        c = (c + n - 4) % n;
        break;
      case kbDown:
        c = (c + 4) % n;
        break;
      default:
        // Other keys stay uncleared, so that the dialog can still use them.
        return;
    }
    SetColor(static_cast<uint8_t>(c));
    ClearEvent(event);
  }
}

TColorDisplay::TColorDisplay(const TRect& bounds, std::string text) : TView(bounds), text_(std::move(text)) {}

void TColorDisplay::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', attribute, size.x);
  // Draws whole copies only: "Text " in a view 14 wide stands at 0 and 5, as a third copy would
  // end at 15.
  for (int x = 0; x + static_cast<int>(text_.size()) <= size.x; x += static_cast<int>(text_.size()))
    b.MoveStr(x, text_, attribute);
  WriteLine(0, 0, size.x, size.y, b);
}

void TColorDisplay::SetAttribute(uint8_t a) {
  attribute = a;
  DrawView();
}

// ---- Dialog --------------------------------------------------------------------------------

TColorDialog::TColorDialog(const TPalette& palette, std::vector<TColorGroup> groups)
    : TDialog(TRect(0, 0, 62, 19), "Colors"), palette_(palette), groups_(std::move(groups)) {
  options |= ofCentered;
  auto* gBar = new TScrollBar(TRect(18, 3, 19, 14));
  Insert(gBar);
  auto* gList = new TNotifyList(TRect(3, 3, 18, 14), gBar, Names(groups_));
  groupList = gList;
  Insert(groupList);
  Insert(new TLabel(TRect(2, 2, 18, 3), "~G~roup", groupList));

  auto* iBar = new TScrollBar(TRect(41, 3, 42, 14));
  Insert(iBar);
  auto* iList = new TNotifyList(TRect(21, 3, 41, 14), iBar, {});
  itemList = iList;
  Insert(itemList);
  Insert(new TLabel(TRect(20, 2, 41, 3), "~I~tem", itemList));

  foreground = new TColorSelector(TRect(45, 3, 57, 7), TColorSelector::kForeground);
  Insert(foreground);
  Insert(new TLabel(TRect(44, 2, 58, 3), "~F~oreground", foreground));
  background = new TColorSelector(TRect(45, 9, 57, 11), TColorSelector::kBackground);
  Insert(background);
  Insert(new TLabel(TRect(44, 8, 58, 9), "~B~ackground", background));
  display = new TColorDisplay(TRect(44, 12, 58, 14), "Text ");
  Insert(display);

  Insert(new TButton(TRect(37, 15, 47, 17), "O~K~", cmOK, bfDefault));
  Insert(new TButton(TRect(49, 15, 59, 17), "Cancel", cmCancel, bfNormal));
  SelectNext(false);

  // Connected only now because ItemChanged reaches for both selectors and the sample, which must
  // exist by then.
  gList->onFocus = [this] { GroupChanged(); };
  iList->onFocus = [this] { ItemChanged(); };
  foreground->onChange = [this] { ColorChanged(); };
  background->onChange = [this] { ColorChanged(); };
  // Start where the sysop left the dialog the last time.
  const std::vector<uint8_t> remembered = ColorIndexes();
  // Without force, opening at an item that is already focused would run no callback, and the item
  // list and selectors would stay unfilled.
  gList->force = true;
  gList->FocusItem(remembered.empty() ? 0 : remembered[0]);
  gList->force = false;
}

int TColorDialog::group() const { return groupList->focused; }
int TColorDialog::item() const { return itemList->focused; }

// Gives 0 when the focus points at no item. Palette entries count from 1, so 0 cannot be a real
// one, and the callbacks test for it.
uint8_t TColorDialog::CurrentIndex() const {
  const int g = group(), i = item();
  if (g < 0 || g >= static_cast<int>(groups_.size())) return 0;
  const auto& items = groups_[static_cast<size_t>(g)].items;
  if (i < 0 || i >= static_cast<int>(items.size())) return 0;
  return items[static_cast<size_t>(i)].index;
}

void TColorDialog::GroupChanged() {
  const int g = group();
  if (g < 0 || g >= static_cast<int>(groups_.size())) return;
  // A copy, taken before NewList: if the refill moves the focus, ItemChanged writes to the shared
  // list and could replace the index remembered for this group.
  const std::vector<uint8_t> idx = ColorIndexes();
  static_cast<TStringListViewer*>(itemList)->NewList(Names(groups_[static_cast<size_t>(g)]));
  // Slot 0 holds the group, so group g has slot g + 1. A group without a slot yet starts at its
  // first item.
  int remembered = static_cast<size_t>(g) + 1 < idx.size() ? idx[static_cast<size_t>(g) + 1] : 0;
  auto* list = static_cast<TNotifyList*>(itemList);
  list->force = true;
  list->FocusItem(remembered);
  list->force = false;
}

void TColorDialog::ItemChanged() {
  const uint8_t index = CurrentIndex();
  if (index == 0 || index > palette_.size()) return;
  const uint8_t a = static_cast<uint8_t>(palette_[index - 1]);
  // Setting the selectors must not write back what they show.
  auto fg = std::move(foreground->onChange), bg = std::move(background->onChange);
  // A moved-from std::function is in an unspecified state, so it is emptied explicitly. Otherwise
  // the first SetColor could store the new foreground together with the old background.
  foreground->onChange = nullptr;
  background->onChange = nullptr;
  foreground->SetColor(a & 0x0F);
  // Attribute 0x1E gives foreground 14 and background 1. Bit 7 has no place in the selectors: the
  // palette keeps it until a colour is changed, and ColorChanged then stores the entry without it.
  background->SetColor((a >> 4) & 0x07);
  foreground->onChange = std::move(fg);
  background->onChange = std::move(bg);
  display->SetAttribute(a);
  // Remember where the sysop is, for the next run and the desktop file.
  std::vector<uint8_t>& idx = ColorIndexes();
  // One slot for the group and one for each group's item: three groups need four.
  if (idx.size() < groups_.size() + 1) idx.resize(groups_.size() + 1, 0);
  idx[0] = static_cast<uint8_t>(group());
  idx[static_cast<size_t>(group()) + 1] = static_cast<uint8_t>(item());
}

void TColorDialog::ColorChanged() {
  const uint8_t index = CurrentIndex();
  if (index == 0 || index > palette_.size()) return;
  // Background 1 and foreground 14 make 0x1E.
  const uint8_t a = static_cast<uint8_t>((background->color << 4) | foreground->color);
  palette_[index - 1] = static_cast<char>(a);
  display->SetAttribute(a);
}

uint16_t RunColorDialog(TPalette& palette, uint16_t helpCtx) {
  auto* d = new TColorDialog(palette, {DesktopColorItems(), MenuColorItems(), DialogColorItems()});
  d->helpCtx = helpCtx;
  // ValidView has already destroyed a dialog that it rejects, so there is nothing to delete here.
  if (!TProgram::application->ValidView(d)) return cmCancel;
  uint16_t command = TProgram::deskTop->ExecView(d);
  // Must come before the delete, since palette() refers to a member of the dialog.
  if (command != cmCancel) palette = d->palette();
  delete d;
  return command;
}

std::vector<uint8_t>& ColorIndexes() {
  static std::vector<uint8_t> indexes;
  return indexes;
}

void StoreColorIndexes(TStream& s) {
  const std::vector<uint8_t>& idx = ColorIndexes();
  // The length is stored in one byte, so at most 255 indexes are written.
  const size_t n = std::min<size_t>(idx.size(), 255);
  s.WriteU8(static_cast<uint8_t>(n));
  s.Write(idx.data(), n);
}

void LoadColorIndexes(TStream& s) {
  uint8_t n = s.ReadU8();
  std::string bytes = s.ReadBytes(n);
  // A failed read leaves the remembered indexes as they were.
  if (s.ok()) ColorIndexes().assign(bytes.begin(), bytes.end());
}

}  // namespace kade::tv
