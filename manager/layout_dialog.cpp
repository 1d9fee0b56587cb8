#include "manager/layout_dialog.h"

#include <span>
#include <string>
#include <vector>

#include "common/utils.h"
#include "door/config.h"
#include "manager/app_commands.h"
#include "manager/dialog_record.h"
#include "manager/resources.h"
#include "tv/checkboxes.h"
#include "tv/inputline.h"

namespace kade {

using namespace kade::tv;

namespace {

constexpr int kNumberLength = 2;

// A number line of two characters with its range.
TInputLine* NumberLine(const TRect& bounds, long min, long max) {
  return new TInputLine(bounds, kNumberLength, new TRangeValidator(min, max));
}

// The text a number line shows: empty when the number needs more than its two characters,
// so that a stored 300 cannot appear as 30 and pass the range check.
std::string Shown(int value) {
  std::string text = NumberText(value);
  return text.size() <= static_cast<std::size_t>(kNumberLength) ? text : std::string();
}

// The number a confirmed line holds. The range validators have checked it; should a text
// still not be a number in range, `current` is kept.
int ReadBack(const std::string& text, long min, long max, int current) {
  int32_t value = 0;
  return ConfigTextToInteger(text, value) && value >= min && value <= max ? value : current;
}

// What a group sub-dialog edits, in the order of its record: a check box for each of the
// flags 1 to `items`, the column and row of each entry of `positions`, the foreground and
// the background value.
struct LayoutGroup {
  int items;
  std::span<const int> positions;
  uint8_t (ControlRecord::*flag)(int) const;
  void (ControlRecord::*setFlag)(int, uint8_t);
  int16_t (ControlRecord::*x)(int) const;
  void (ControlRecord::*setX)(int, int16_t);
  int16_t (ControlRecord::*y)(int) const;
  void (ControlRecord::*setY)(int, int16_t);
  uint8_t (ControlRecord::*foreground)() const;
  void (ControlRecord::*setForeground)(uint8_t);
  uint8_t (ControlRecord::*background)() const;
  void (ControlRecord::*setBackground)(uint8_t);
};

const LayoutGroup kGroupA = {kLayoutItemsA,
                             kLayoutUsedPositionsA,
                             &ControlRecord::LayoutFlagA,
                             &ControlRecord::SetLayoutFlagA,
                             &ControlRecord::LayoutXA,
                             &ControlRecord::SetLayoutXA,
                             &ControlRecord::LayoutYA,
                             &ControlRecord::SetLayoutYA,
                             &ControlRecord::LayoutValueA1,
                             &ControlRecord::SetLayoutValueA1,
                             &ControlRecord::LayoutValueA2,
                             &ControlRecord::SetLayoutValueA2};

const LayoutGroup kGroupB = {kLayoutItemsB,
                             kLayoutUsedPositionsB,
                             &ControlRecord::LayoutFlagB,
                             &ControlRecord::SetLayoutFlagB,
                             &ControlRecord::LayoutXB,
                             &ControlRecord::SetLayoutXB,
                             &ControlRecord::LayoutYB,
                             &ControlRecord::SetLayoutYB,
                             &ControlRecord::LayoutValueB1,
                             &ControlRecord::SetLayoutValueB1,
                             &ControlRecord::LayoutValueB2,
                             &ControlRecord::SetLayoutValueB2};

// Runs a group's sub-dialog on its fields of `c`; on OK they are stored.
bool RunLayoutGroup(TDialog* dialog, const LayoutGroup& g, ControlRecord& c) {
  DialogRecord r;
  uint16_t boxes = 0;
  for (int i = 1; i <= g.items; ++i)
    if ((c.*g.flag)(i) != 0) boxes = static_cast<uint16_t>(boxes | (1u << (i - 1)));
  r.AddWord(boxes);
  for (int e : g.positions) r.AddText(Shown((c.*g.x)(e)), kNumberLength).AddText(Shown((c.*g.y)(e)), kNumberLength);
  r.AddText(Shown((c.*g.foreground)()), kNumberLength).AddText(Shown((c.*g.background)()), kNumberLength);
  if (ExecuteWithRecord(dialog, r) == cmCancel) return false;
  // Flag i is bit i-1 of the whole 16-bit value: group B's ninth item lies beyond the low
  // byte (for group A's seven items the low byte alone reads the same).
  const uint16_t value = r.Word(0);
  for (int i = 1; i <= g.items; ++i) (c.*g.setFlag)(i, ((value >> (i - 1)) & 1) != 0 ? 1 : 0);
  std::size_t field = 1;
  for (int e : g.positions) {
    (c.*g.setX)(e, static_cast<int16_t>(ReadBack(r.Text(field++), 1, kLayoutColumnMax, (c.*g.x)(e))));
    (c.*g.setY)(e, static_cast<int16_t>(ReadBack(r.Text(field++), 1, kLayoutRowMax, (c.*g.y)(e))));
  }
  (c.*g.setForeground)(static_cast<uint8_t>(ReadBack(r.Text(field++), 0, kLayoutForegroundMax, (c.*g.foreground)())));
  (c.*g.setBackground)(static_cast<uint8_t>(ReadBack(r.Text(field), 0, kLayoutBackgroundMax, (c.*g.background)())));
  return true;
}

}  // namespace

// ---- Group A: the entry screen -------------------------------------------------------------

TLayoutGroupADialog::TLayoutGroupADialog() : TDialog(TRect(2, 5, 78, 17), Str(res::LayoutEntryScreen)) {
  helpCtx = hcLayout;
  // Item i is flag i; the fourth item is the caller's name and the fifth the sysop's.
  Insert(new TCheckBoxes(TRect(2, 3, 35, 10), {Str(res::LayoutFirmName), Str(res::LayoutFirmManager),
                                               Str(res::LayoutBbsName), Str(res::LayoutCallerName),
                                               Str(res::LayoutSysopName), Str(res::LayoutDate), Str(res::LayoutTime)}));
  for (int row = 3; row < 3 + kLayoutItemsA; ++row) {
    Insert(NumberLine(TRect(36, row, 40, row + 1), 1, kLayoutColumnMax));
    Insert(NumberLine(TRect(41, row, 45, row + 1), 1, kLayoutRowMax));
  }
  Insert(new TStaticText(TRect(3, 2, 27, 3), Str(res::LayoutItemToShow)));
  Insert(new TStaticText(TRect(37, 2, 41, 3), "X:"));
  Insert(new TStaticText(TRect(42, 2, 46, 3), "Y:"));
  Insert(new TStaticText(TRect(47, 4, 69, 5), Str(res::LayoutForeground)));
  Insert(new TStaticText(TRect(47, 6, 69, 7), Str(res::LayoutBackground)));
  Insert(NumberLine(TRect(70, 4, 74, 5), 0, kLayoutForegroundMax));
  Insert(NumberLine(TRect(70, 6, 74, 7), 0, kLayoutBackgroundMax));
  Insert(new TButton(TRect(54, 8, 64, 10), "Ok", cmOK, bfDefault));
  SelectNext(false);
}

bool RunLayoutGroupA(ControlRecord& c) { return RunLayoutGroup(new TLayoutGroupADialog, kGroupA, c); }

// ---- Group B: the article screen -----------------------------------------------------------

TLayoutGroupBDialog::TLayoutGroupBDialog() : TDialog(TRect(1, 2, 79, 19), Str(res::LayoutArticleScreen)) {
  helpCtx = hcLayout;
  std::vector<std::string> items;
  for (uint16_t key = res::LayoutArticleGroup; key < res::LayoutArticleGroup + kLayoutItemsB; ++key)
    items.push_back(Str(key));
  Insert(new TCheckBoxes(TRect(2, 3, 40, 12), items));
  auto positionRow = [this](int row) {
    Insert(NumberLine(TRect(41, row, 45, row + 1), 1, kLayoutColumnMax));
    Insert(NumberLine(TRect(46, row, 50, row + 1), 1, kLayoutRowMax));
  };
  for (int row = 3; row < 3 + kLayoutItemsB; ++row) positionRow(row);
  Insert(new TStaticText(TRect(3, 2, 27, 3), Str(res::LayoutItemToShow)));
  Insert(new TStaticText(TRect(42, 2, 46, 3), "X:"));
  Insert(new TStaticText(TRect(47, 2, 51, 3), "Y:"));
  Insert(new TStaticText(TRect(3, 13, 40, 14), Str(res::LayoutOrderTotal)));
  Insert(new TStaticText(TRect(3, 14, 40, 15), Str(res::LayoutPageNumber)));
  positionRow(13);  // entry 21, the order total
  positionRow(14);  // entry 22, the page number
  Insert(new TStaticText(TRect(53, 4, 75, 5), Str(res::LayoutForeground)));
  Insert(new TStaticText(TRect(53, 9, 75, 10), Str(res::LayoutBackground)));
  Insert(NumberLine(TRect(61, 5, 65, 6), 0, kLayoutForegroundMax));
  Insert(NumberLine(TRect(61, 10, 65, 11), 0, kLayoutBackgroundMax));
  Insert(new TButton(TRect(58, 14, 68, 16), "Ok", cmOK, bfDefault));
  SelectNext(false);
}

bool RunLayoutGroupB(ControlRecord& c) { return RunLayoutGroup(new TLayoutGroupBDialog, kGroupB, c); }

// ---- The layout text -----------------------------------------------------------------------

TLayoutTextDialog::TLayoutTextDialog() : TDialog(TRect(20, 8, 60, 16), Str(res::LayoutTextTitle)) {
  helpCtx = hcLayout;
  Insert(new TInputLine(TRect(4, 3, 36, 4), static_cast<int>(kLayoutTextShown)));
  Insert(new TButton(TRect(15, 5, 25, 7), "Ok", cmOK, bfDefault));
  SelectNext(false);
}

bool RunLayoutText(ControlRecord& c) {
  DialogRecord r;
  r.AddText(c.LayoutText().substr(0, kLayoutTextShown), kLayoutTextShown);
  if (ExecuteWithRecord(new TLayoutTextDialog, r) == cmCancel) return false;
  c.SetLayoutText(TrimBoth(r.Text(0)));
  return true;
}

// ---- The layout dialog ---------------------------------------------------------------------

TLayoutDialog::TLayoutDialog() : TDialog(TRect(10, 2, 65, 16), Str(res::LayoutTitle)) {
  // Every opening starts from the file as it is now.
  LoadControlFile();
  options |= ofCentered;
  helpCtx = hcLayout;
  Insert(new TButton(TRect(11, 2, 44, 4), Str(res::LayoutArticleScreen), cmLayoutB, bfDefault));
  Insert(new TButton(TRect(11, 4, 44, 6), Str(res::LayoutEntryScreen), cmLayoutA, bfNormal));
  Insert(new TButton(TRect(11, 6, 44, 8), Str(res::LayoutTextButton), cmLayoutText, bfNormal));
  Insert(new TButton(TRect(5, 11, 35, 13), Str(res::LayoutDefaultButton), cmLayoutDefaults, bfNormal));
  Insert(new TButton(TRect(40, 11, 50, 13), "Ok", cmOK, bfNormal));
  SelectNext(false);
  SetBusy(cmDoorLayout, true);
}

TLayoutDialog::~TLayoutDialog() { SetBusy(cmDoorLayout, false); }

void TLayoutDialog::HandleEvent(TEvent& event) {
  if (event.what == evCommand) {
    ControlRecord& control = TheControl();
    switch (event.message.command) {
      case cmOK:
        Beep(kBeepOk);
        SaveControlFile();
        break;  // the dialog's own handling closes it
      case cmLayoutB:
        RunLayoutGroupB(control);
        ClearEvent(event);
        return;
      case cmLayoutA:
        RunLayoutGroupA(control);
        ClearEvent(event);
        return;
      case cmLayoutText:
        RunLayoutText(control);
        ClearEvent(event);
        return;
      case cmLayoutDefaults:
        Beep(kBeepOk);
        ClearLayoutText(control);
        ResetLayoutB(control);
        ResetLayoutA(control);
        ClearEvent(event);
        return;
      case cmCancel:
        Beep(kBeepCancel);
        break;
      default:
        break;
    }
  }
  TDialog::HandleEvent(event);
}

}  // namespace kade
