// Dialogs and their controls: buttons, static texts, labels, radio buttons.
//
// A dialog is a window with the gray dialog palette whose entries keep the classic
// numbering (1-3 frame, 4-5 scroll bar, 6 static text, 7-9 label, 10-15 button, 16-18
// cluster, 19-21 input line, 22-25 history, 26-29 list viewer, 30 information pane, 31
// disabled cluster). Esc is cancel and Enter presses the default button; cmOK, cmCancel,
// cmYes and cmNo end a modal dialog.
#pragma once

#include <string>
#include <vector>

#include "tv/window.h"

namespace kade::tv {

class TDialog : public TWindow {
 public:
  TDialog(const TRect& bounds, std::string title);
  void HandleEvent(TEvent& event) override;
  bool Valid(uint16_t command) override;
  const TPalette& GetPalette() const override;
};

constexpr uint8_t bfNormal = 0x00, bfDefault = 0x01, bfLeftJust = 0x02, bfBroadcast = 0x04, bfGrabFocus = 0x08;

class TButton : public TView {
 public:
  TButton(const TRect& bounds, std::string title, uint16_t command, uint8_t flags);
  void Draw() override;
  void DrawState(bool down);
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  const TPalette& GetPalette() const override;
  void MakeDefault(bool enable);
  virtual void Press();

  std::string title;
  uint16_t command;
  uint8_t flags;
  bool amDefault;
};

// A text drawn in its bounds with word wrapping: character 13 (or 10) breaks the line, and
// a line that starts with character 3 is centred.
class TStaticText : public TView {
 public:
  TStaticText(const TRect& bounds, std::string text);
  void Draw() override;
  const TPalette& GetPalette() const override;
  virtual std::string GetText() const { return text; }
  std::string text;
};

// A label names a control: clicking it or pressing its hot key focuses the control, and it
// lights up while the control has the focus.
class TLabel : public TStaticText {
 public:
  TLabel(const TRect& bounds, std::string text, TView* link);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  const TPalette& GetPalette() const override;
  TView* link;
  bool light = false;
};

// Items in columns; the data is a 16-bit value.
class TCluster : public TView {
 public:
  TCluster(const TRect& bounds, std::vector<std::string> items);
  size_t DataSize() override { return 2; }
  void GetData(void* rec) override;
  void SetData(const void* rec) override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  const TPalette& GetPalette() const override;
  virtual bool Mark(int item) = 0;
  virtual void Press(int item) = 0;
  virtual void MovedTo(int item) { (void)item; }
  bool ButtonState(int item) const { return item < 32 && (enableMask >> item) & 1; }
  void SetButtonState(uint32_t mask, bool enable);

  uint32_t value = 0;
  int sel = 0;
  uint32_t enableMask = 0xFFFFFFFF;
  std::vector<std::string> strings;

 protected:
  void DrawMultiBox(std::string_view icon, std::string_view marker);
  int Column(int item) const;
  int Row(int item) const { return item % std::max(1, size.y); }
  int FindSel(TPoint p) const;
};

class TRadioButtons : public TCluster {
 public:
  using TCluster::TCluster;
  void Draw() override;
  bool Mark(int item) override { return static_cast<uint32_t>(item) == value; }
  void Press(int item) override { value = static_cast<uint32_t>(item); }
  void MovedTo(int item) override { value = static_cast<uint32_t>(item); }
  void SetData(const void* rec) override;
};

}  // namespace kade::tv
