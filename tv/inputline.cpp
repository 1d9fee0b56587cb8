/*
 * Implements a one-line text editor and the validators that can restrict it. Keys and mouse change
 * data, the caret and the selection, AdjustFirstPos brings the caret back into sight, and Draw
 * shows the part of data that starts at firstPos, between two columns kept for the scroll arrows.
 * A validator is asked at two moments: IsValidInput for a typed character, and IsValid when the
 * line is asked whether a command may proceed. Positions are byte offsets into data; the selection
 * runs from selStart up to but not including selEnd, and anchor_ is the end that stays put while
 * it is extended.
 */
#include "tv/inputline.h"

#include <algorithm>
#include <cstring>

#include "tv/msgbox.h"
#include "tv/viewstream.h"

namespace kade::tv {

// ---- Validators ----
TValidator::~TValidator() = default;

bool TValidator::IsValid(const std::string& s) {
  (void)s;
  return true;
}

bool TValidator::IsValidInput(std::string& s, bool suppressFill) {
  (void)s;
  (void)suppressFill;
  return true;
}

void TValidator::Error() {}

// Checks and reports in one step. TInputLine::Valid calls the two parts itself, because it selects
// the line again before the message appears.
bool TValidator::Valid(const std::string& s) {
  if (IsValid(s)) return true;
  Error();
  return false;
}

TFilterValidator::TFilterValidator(std::string chars) : validChars(std::move(chars)) {}

// An empty text passes, as it has no character outside the set.
bool TFilterValidator::IsValid(const std::string& s) { return s.find_first_not_of(validChars) == std::string::npos; }

bool TFilterValidator::IsValidInput(std::string& s, bool suppressFill) {
  (void)suppressFill;
  // The qualified name keeps the call off a derived IsValid: the range check refuses a lone "-",
  // which must pass while a number is being typed.
  return TFilterValidator::IsValid(s);
}

void TFilterValidator::Error() { MessageBox("Invalid character in input", mfError | mfOKButton); }

TRangeValidator::TRangeValidator(long aMin, long aMax) : TFilterValidator("-0123456789"), min(aMin), max(aMax) {}

bool TRangeValidator::IsValidInput(std::string& s, bool suppressFill) {
  (void)suppressFill;
  // A minus only in front.
  if (!TFilterValidator::IsValidInput(s, true)) return false;
  // The search starts at the second character, so "-5" passes while "5-" and "--5" are refused.
  return s.find('-', 1) == std::string::npos;
}

bool TRangeValidator::IsValid(const std::string& s) {
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  // Refuses "" and "-", which have no digits. At most 18 digits are taken, so the sum below cannot
  // overflow a long long.
  if (i >= s.size() || s.size() - i > 18) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (s[0] == '-') v = -v;
  return v >= min && v <= max;
}

void TRangeValidator::Error() {
  MessageBox("Value not in the range " + std::to_string(min) + " to " + std::to_string(max), mfError | mfOKButton);
}

// ---- Input line ----
namespace {

constexpr uint8_t kLeftArrow = 0x11, kRightArrow = 0x10;

bool IsBlank(char c) { return c == ' '; }

}  // namespace

// The line owns the validator it is given. The length is capped at 255 because GetData and SetData
// keep it in one byte.
TInputLine::TInputLine(const TRect& bounds, int aMaxLen, TValidator* aValidator)
    : TView(bounds), maxLen(std::clamp(aMaxLen, 0, 255)), validator(aValidator) {
  state |= sfCursorVis;
  // With ofFirstClick the click that selects the line also places the caret.
  options |= ofSelectable | ofFirstClick;
}

TInputLine::~TInputLine() = default;

namespace {

// These tags are written to streams, so changing a value makes stored lines unreadable or gives
// them another validator.
constexpr uint8_t kNoValidator = 0, kFilterValidator = 1, kRangeValidator = 2;

}  // namespace

// Reads the fields in the order Store writes them; the two must be changed together.
TInputLine::TInputLine(TStream& s) : TInputLine(TRect(), 0) {
  ApplyViewData(*this, LoadViewData(s));
  maxLen = std::clamp<int>(s.ReadI16(), 0, 255);
  curPos = s.ReadI16();
  firstPos = s.ReadI16();
  selStart = s.ReadI16();
  selEnd = s.ReadI16();
  data = s.ReadString();
  switch (s.ReadU8()) {
    case kNoValidator:
      break;
    case kFilterValidator:
      validator = std::make_unique<TFilterValidator>(s.ReadString());
      break;
    case kRangeValidator: {
      const long lo = s.ReadI32();
      const long hi = s.ReadI32();
      validator = std::make_unique<TRangeValidator>(lo, hi);
      break;
    }
    default:
      // An unknown tag marks the stream as failed, but the fields are still brought into range
      // below.
      s.Error(stReadError, 0);
      break;
  }
  // The text is cut first, since its final length bounds the positions. With 5 characters, a
  // stored selection from 7 to 3 becomes 5 to 5, which is empty.
  if (data.size() > static_cast<size_t>(maxLen)) data.resize(static_cast<size_t>(maxLen));
  const int len = static_cast<int>(data.size());
  selStart = std::clamp(selStart, 0, len);
  selEnd = std::clamp(selEnd, selStart, len);
  anchor_ = selStart;
  AdjustFirstPos();
}

void TInputLine::Store(TStream& s) const {
  StoreViewData(s, *this);
  s.WriteI16(static_cast<int16_t>(maxLen));
  s.WriteI16(static_cast<int16_t>(curPos));
  s.WriteI16(static_cast<int16_t>(firstPos));
  s.WriteI16(static_cast<int16_t>(selStart));
  s.WriteI16(static_cast<int16_t>(selEnd));
  s.WriteString(data);
  // TRangeValidator is also a TFilterValidator, so it has to be tested first or its limits would
  // be lost. A validator of neither kind is stored as none.
  if (const auto* r = dynamic_cast<const TRangeValidator*>(validator.get())) {
    s.WriteU8(kRangeValidator);
    s.WriteI32(static_cast<int32_t>(r->min));
    s.WriteI32(static_cast<int32_t>(r->max));
  } else if (const auto* f = dynamic_cast<const TFilterValidator*>(validator.get())) {
    s.WriteU8(kFilterValidator);
    s.WriteString(f->validChars);
  } else {
    s.WriteU8(kNoValidator);
  }
}

void RegisterInputLineType() {
  if (!IsTypeRegistered(kInputLineType)) RegisterType<TInputLine>(kInputLineType, "TInputLine");
}

const TPalette& TInputLine::GetPalette() const {
  static const TPalette p = MakePalette({19, 19, 20, 21});
  return p;
}

// Takes ownership of the new validator and deletes the one before; null removes the check.
void TInputLine::SetValidator(TValidator* aValidator) { validator.reset(aValidator); }

// Restores the rules Draw relies on: the caret lies within the text and firstPos is scrolled so
// that the caret shows. With size.x 12 the width is 10; a caret at the end of 25 characters gives
// firstPos 15. When the text then shrinks to 20 characters, the last clamp moves firstPos back to
// 10, so the line stays filled.
void TInputLine::AdjustFirstPos() {
  const int width = std::max(1, size.x - 2);
  const int len = static_cast<int>(data.size());
  curPos = std::clamp(curPos, 0, len);
  if (firstPos > curPos) firstPos = curPos;
  // The caret may stand in the right arrow column, behind the last character shown: a
  // text that fills the line exactly is shown whole with the caret at its end.
  if (curPos - firstPos > width) firstPos = curPos - width;
  // No empty room at the right while text lies hidden at the left.
  firstPos = std::clamp(firstPos, 0, std::max(0, std::min(curPos, len - width)));
}

void TInputLine::Draw() {
  const uint8_t color = static_cast<uint8_t>(GetColor((state & sfFocused) ? 2 : 1));
  const uint8_t cSel = static_cast<uint8_t>(GetColor(3));
  const uint8_t cArrow = static_cast<uint8_t>(GetColor(4));
  const int width = std::max(0, size.x - 2);
  const int len = static_cast<int>(data.size());
  TDrawBuffer b;
  b.MoveChar(0, ' ', color, size.x);
  const int shown = std::clamp(len - firstPos, 0, width);
  b.MoveBuf(1, reinterpret_cast<const uint8_t*>(data.data()) + firstPos, color, shown);
  if (HasSelection() && (state & sfFocused)) {
    // Cuts the selection to the visible part: 3 to 20 with firstPos 5 and width 10 leaves 5 to 15,
    // drawn in cells 1 to 10.
    const int l = std::max(selStart, firstPos), r = std::min(selEnd, firstPos + width);
    for (int i = l; i < r; ++i) b.PutAttribute(1 + i - firstPos, cSel);
  }
  if (firstPos > 0) {
    b.PutAttribute(0, cArrow);
    b.PutChar(0, kLeftArrow);
  }
  if (len - firstPos > width) {
    b.PutAttribute(size.x - 1, cArrow);
    b.PutChar(size.x - 1, kRightArrow);
  }
  WriteLine(0, 0, size.x, size.y, b);
  // Cell 0 belongs to the left arrow, so the character at firstPos stands in cell 1.
  SetCursor(curPos - firstPos + 1, 0);
}

// Selecting puts the caret at the end and the anchor at 0, so Shift-Left then shortens the
// selection from the right. Without enable the selection is dropped and the line scrolls back to
// its beginning.
void TInputLine::SelectAll(bool enable) {
  selStart = 0;
  selEnd = enable ? static_cast<int>(data.size()) : 0;
  curPos = selEnd;
  anchor_ = 0;
  firstPos = 0;
  AdjustFirstPos();
  DrawView();
}

// Replaces the text without asking the validator, and leaves the caret at its end with nothing
// selected.
void TInputLine::SetText(std::string_view text) {
  data.assign(text.substr(0, static_cast<size_t>(maxLen)));
  selStart = selEnd = 0;
  curPos = static_cast<int>(data.size());
  anchor_ = curPos;
  firstPos = 0;
  AdjustFirstPos();
  DrawView();
}

// The record must have room for maxLen + 1 bytes: a length byte, the text, and zeros up to the
// full length. With maxLen 5, "ab" is stored as 2, 'a', 'b', 0, 0, 0.
void TInputLine::GetData(void* rec) {
  auto* p = static_cast<uint8_t*>(rec);
  const size_t n = std::min(data.size(), static_cast<size_t>(maxLen));
  p[0] = static_cast<uint8_t>(n);
  std::memcpy(p + 1, data.data(), n);
  std::memset(p + 1 + n, 0, static_cast<size_t>(maxLen) - n);
}

void TInputLine::SetData(const void* rec) {
  const auto* p = static_cast<const uint8_t*>(rec);
  // A length byte larger than maxLen is cut, so no more than the record's own size is read.
  const size_t n = std::min<size_t>(p[0], static_cast<size_t>(maxLen));
  data.assign(reinterpret_cast<const char*>(p + 1), n);
  // Selected as a whole when it has the focus; otherwise it shows its beginning.
  SelectAll((state & sfSelected) != 0);
}

void TInputLine::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  // Gaining the selection marks the whole text and losing it clears the mark. A change of sfActive
  // does the same, but just for the line that is selected.
  if (aState == sfSelected || (aState == sfActive && (state & sfSelected))) SelectAll(enable);
  else if (aState & (sfFocused | sfActive)) DrawView();
}

bool TInputLine::Valid(uint16_t command) {
  if (!validator) return TView::Valid(command);
  // cmValid asks about the state of the validator itself, not about the text.
  if (command == cmValid) return validator->status == vsOk;
  // Cancel must get through whatever the text is, or a wrong entry would hold the user in the
  // dialog.
  if (command == cmCancel) return true;
  if (!validator->IsValid(data)) {
    // Focused again with the text selected, so typing replaces it.
    Select();
    SelectAll(true);
    validator->Error();
    return false;
  }
  return true;
}

// Inverse of the drawing offset: with firstPos 10, column 4 is position 13. Columns outside the
// text give its nearest end.
int TInputLine::PosAt(int x) const { return std::clamp(x - 1 + firstPos, 0, static_cast<int>(data.size())); }

void TInputLine::MoveCaret(int pos, bool extend) {
  pos = std::clamp(pos, 0, static_cast<int>(data.size()));
  if (extend) {
    // The anchor is set just when a selection begins, so the caret can cross it later: from 5,
    // extending to 7 selects 5 to 7, and Shift-Home then selects 0 to 5.
    if (!HasSelection()) anchor_ = curPos;
    selStart = std::min(anchor_, pos);
    selEnd = std::max(anchor_, pos);
  } else {
    selStart = selEnd = 0;
    anchor_ = pos;
  }
  curPos = pos;
  AdjustFirstPos();
}

// Leaves scrolling and drawing to the caller.
void TInputLine::DeleteSelection() {
  if (!HasSelection()) return;
  data.erase(static_cast<size_t>(selStart), static_cast<size_t>(selEnd - selStart));
  curPos = anchor_ = selStart;
  selStart = selEnd = 0;
}

// Tries the change and takes it back as a whole if the line is full or the validator refuses.
// Returns whether the character went in.
bool TInputLine::InsertChar(uint8_t ch) {
  std::string old = data;
  // Saved before DeleteSelection, so a refused character also brings the selected text back.
  const int oldPos = curPos, oldStart = selStart, oldEnd = selEnd, oldFirst = firstPos, oldAnchor = anchor_;
  DeleteSelection();
  // Removing the overwritten character before the length test lets a full line still be typed
  // over.
  if (Overwrite() && curPos < static_cast<int>(data.size())) data.erase(static_cast<size_t>(curPos), 1);
  bool ok = static_cast<int>(data.size()) < maxLen;
  if (ok) {
    // The validator gets a copy, since it may alter the text it is given and may still refuse it.
    std::string next = data;
    next.insert(next.begin() + curPos, static_cast<char>(ch));
    ok = !validator || validator->IsValidInput(next, false);
    if (ok) {
      // The validator may have completed or changed the text.
      const int grew = static_cast<int>(next.size()) - static_cast<int>(data.size());
      data = next.substr(0, static_cast<size_t>(maxLen));
      // The caret moves past whatever was added: if '3' typed after "12" is completed to "123-",
      // grew is 2 and the caret goes to 4. It moves at least one place, but not beyond the text.
      curPos = std::clamp(curPos + std::max(grew, 1), 0, static_cast<int>(data.size()));
      anchor_ = curPos;
    }
  }
  if (!ok) {
    data = std::move(old);
    curPos = oldPos;
    selStart = oldStart;
    selEnd = oldEnd;
    firstPos = oldFirst;
    anchor_ = oldAnchor;
  }
  AdjustFirstPos();
  return ok;
}

void TInputLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  // Tested after the base class has run, as a mouse click may have selected the line there.
  if (!(state & sfSelected)) return;
  const int len = static_cast<int>(data.size());
  if (event.what == evMouseDown) {
    TPoint p = MakeLocal(event.mouse.where);
    if (event.mouse.doubleClick) {
      SelectAll(true);
      // Swallows the mouse events until the button is released, so that a small movement does not
      // undo the selection.
      while (MouseEvent(event, evMouseMove | evMouseAuto)) {
      }
      ClearEvent(event);
      return;
    }
    // An arrow at either end scrolls while the button is held.
    const int width = std::max(1, size.x - 2);
    if ((p.x <= 0 && firstPos > 0) || (p.x >= size.x - 1 && len - firstPos > width)) {
      do {
        TPoint q = MakeLocal(event.mouse.where);
        if (q.x <= 0 && firstPos > 0) --firstPos;
        else if (q.x >= size.x - 1 && len - firstPos > width) ++firstPos;
        // Takes the caret along into the visible part; left behind, it would make the next
        // AdjustFirstPos scroll back to it.
        curPos = std::clamp(curPos, firstPos, std::min(len, firstPos + width - 1));
        selStart = selEnd = 0;
        anchor_ = curPos;
        DrawView();
      } while (MouseEvent(event, evMouseAuto));
      ClearEvent(event);
      return;
    }
    // The press sets the anchor, and the dragging below extends from it.
    MoveCaret(PosAt(p.x), false);
    DrawView();
    while (MouseEvent(event, evMouseMove | evMouseAuto)) {
      TPoint q = MakeLocal(event.mouse.where);
      int pos;
      // Left of the text the caret goes one before the first visible character, so AdjustFirstPos
      // scrolls by one for each mouse event.
      if (q.x < 1) pos = std::max(0, firstPos - 1);
      else if (q.x > size.x - 2) pos = std::min(len, firstPos + std::max(1, size.x - 2));
      else pos = PosAt(q.x);
      MoveCaret(pos, true);
      DrawView();
    }
    ClearEvent(event);
    return;
  }
  if (event.what != evKeyDown) return;
  const bool extend = (event.keyDown.shift & kbShift) != 0;
  const uint16_t key = event.keyDown.keyCode;
  // Skips blanks first and then the word, so it stops at a word's start: in "one two", from 7 to 4
  // and then to 0.
  auto wordLeft = [&](int pos) {
    while (pos > 0 && IsBlank(data[static_cast<size_t>(pos - 1)])) --pos;
    while (pos > 0 && !IsBlank(data[static_cast<size_t>(pos - 1)])) --pos;
    return pos;
  };
  // Skips the rest of the word and then the blanks, again stopping at a word's start: in "one
  // two", from 0 to 4.
  auto wordRight = [&](int pos) {
    while (pos < len && !IsBlank(data[static_cast<size_t>(pos)])) ++pos;
    while (pos < len && IsBlank(data[static_cast<size_t>(pos)])) ++pos;
    return pos;
  };
  switch (key) {
    case kbLeft:
      MoveCaret(curPos - 1, extend);
      break;
    case kbRight:
      MoveCaret(curPos + 1, extend);
      break;
    case kbHome:
      MoveCaret(0, extend);
      break;
    case kbEnd:
      MoveCaret(len, extend);
      break;
    case kbCtrlLeft:
      MoveCaret(wordLeft(curPos), extend);
      break;
    case kbCtrlRight:
      MoveCaret(wordRight(curPos), extend);
      break;
    case kbBack:
      if (HasSelection()) DeleteSelection();
      else if (curPos > 0) {
        data.erase(static_cast<size_t>(curPos - 1), 1);
        // The anchor follows the caret, as nothing is selected here.
        anchor_ = --curPos;
      }
      AdjustFirstPos();
      break;
    case kbDel:
      if (HasSelection()) DeleteSelection();
      else if (curPos < len) data.erase(static_cast<size_t>(curPos), 1);
      AdjustFirstPos();
      break;
    case kbIns:
      SetState(sfCursorIns, !(state & sfCursorIns));
      break;
    default: {
      const uint8_t ch = event.keyDown.charCode;
      if (key == CtrlCode('Y') || (ch == 0x19 && (key & 0xFF) == 0x19)) {
        data.clear();
        curPos = firstPos = selStart = selEnd = anchor_ = 0;
        break;
      }
      // Returns without clearing the event, so keys the line has no use for, such as Tab, Enter,
      // Down or Alt combinations, stay available to other views.
      if (ch < 0x20 || (event.keyDown.shift & (kbAltShift | kbCtrlShift)) || (key & 0xFF) != ch) return;
      InsertChar(ch);  // a refused character is dropped quietly
      break;
    }
  }
  DrawView();
  ClearEvent(event);
}

}  // namespace kade::tv
