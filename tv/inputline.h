// The input line and its validators.
//
// An input line edits one line of CP437 text of at most maxLen bytes. Keys: Left, Right,
// Home, End move the caret (with Shift they stretch the selection), Ctrl-Left and
// Ctrl-Right move by word, Backspace and Delete remove a character or the selection, Ctrl-Y
// empties the line, Ins switches between insert and overwrite. A typed character replaces
// the selection. When the line gets the focus its whole text is selected; the selection is
// shown only while it has the focus. A click puts the
// caret under the mouse, dragging selects, a double click selects everything; a click on
// an arrow at either end scrolls. Text longer than the line scrolls sideways, and an arrow
// at either end shows that more text lies there.
//
// Its data is a short string: a length byte, then maxLen bytes. Before its dialog ends with
// any command but cmCancel it asks its validator; on a refusal the validator has shown its
// message and the line takes the focus again with its text selected. Colours are the
// dialog entries 19 (the text), 20 (the selection) and 21 (the arrows).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tv/views.h"

namespace kade::tv {

// Validator status and options.
constexpr uint16_t vsOk = 0, vsSyntax = 1;
constexpr uint16_t voFill = 0x0001, voTransfer = 0x0002, voOnAppend = 0x0004;

class TValidator {
 public:
  TValidator() = default;
  virtual ~TValidator();
  // Whether the whole text is acceptable (checked when the dialog is confirmed).
  virtual bool IsValid(const std::string& s);
  // Whether a text being typed may stand; may change it (suppressFill: no completion).
  virtual bool IsValidInput(std::string& s, bool suppressFill);
  // Tells the sysop why the text was refused.
  virtual void Error();
  // IsValid; otherwise Error() and false.
  bool Valid(const std::string& s);

  uint16_t status = vsOk;
  uint16_t options = 0;
};

// Accepts only the characters of validChars.
class TFilterValidator : public TValidator {
 public:
  explicit TFilterValidator(std::string validChars);
  bool IsValid(const std::string& s) override;
  bool IsValidInput(std::string& s, bool suppressFill) override;
  // "Invalid character in input"
  void Error() override;

  std::string validChars;
};

// A whole number from min to max. While typing only digits and a minus are taken; an
// empty text is out of range. Error() shows "Value not in the range MIN to MAX".
class TRangeValidator : public TFilterValidator {
 public:
  TRangeValidator(long min, long max);
  bool IsValid(const std::string& s) override;
  bool IsValidInput(std::string& s, bool suppressFill) override;
  void Error() override;

  long min, max;
};

// The stream type of the framework's input line. Its stored data: the view data, then
// maxLen, curPos, firstPos, selStart, selEnd (signed 16-bit each), the text as a short
// string, and the validator: a kind byte (0 none, 1 filter with its characters as a short
// string, 2 range with min and max as signed 32-bit). Descendants that only override Valid
// or GetPalette register their own number with the same load and store.
inline constexpr uint16_t kInputLineType = 11;

class TInputLine : public TView {
 public:
  TInputLine(const TRect& bounds, int maxLen, TValidator* validator = nullptr);
  explicit TInputLine(TStream& s);
  ~TInputLine() override;
  void Store(TStream& s) const;

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  const TPalette& GetPalette() const override;
  bool Valid(uint16_t command) override;

  size_t DataSize() override { return static_cast<size_t>(maxLen) + 1; }
  void GetData(void* rec) override;
  void SetData(const void* rec) override;

  // Replaces (and owns) the validator; nullptr removes it.
  void SetValidator(TValidator* aValidator);
  TValidator* GetValidator() const { return validator.get(); }
  // Selects the whole text (caret at its end) or nothing.
  void SelectAll(bool enable);
  // Replaces the text (cut to maxLen) with nothing selected and the caret at the end.
  void SetText(std::string_view text);
  // Overwrite mode: typed characters replace the one under the caret.
  bool Overwrite() const { return (state & sfCursorIns) != 0; }

  std::string data;
  int maxLen;
  int curPos = 0, firstPos = 0, selStart = 0, selEnd = 0;
  std::unique_ptr<TValidator> validator;

 protected:
  // Keeps the caret inside the visible part.
  void AdjustFirstPos();
  // The text position under a local column.
  int PosAt(int x) const;
  bool HasSelection() const { return selStart < selEnd; }
  void DeleteSelection();
  // Types one character (after the validator agreed); false when it does not fit.
  bool InsertChar(uint8_t ch);

 private:
  int anchor_ = 0;  // the fixed end of a selection stretched by Shift or the mouse
  void MoveCaret(int pos, bool extend);
};

// Registers kInputLineType (once).
void RegisterInputLineType();

}  // namespace kade::tv
