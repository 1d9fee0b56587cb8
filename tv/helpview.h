// The help window: a window onto one topic of a help file, laid out for the window's width,
// with its cross-references highlighted.
//
// Tab and Shift-Tab move the selection between the references (scrolling it into sight),
// Enter follows the selected one, a click on a reference follows it, Backspace goes back
// to the topic shown before. The arrows, page keys and the wheel scroll. A resized window
// lays the topic out again.
//
// The window's palette is the eight entries that follow the framework's standard
// application palette (128 to 135: frame passive, active and icons, scroll bar page and
// arrows, normal text, reference, selected reference); an application that shows help has
// them in its palette.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tv/helpfile.h"
#include "tv/scroller.h"
#include "tv/window.h"

namespace kade::tv {

class THelpViewer : public TScroller {
 public:
  THelpViewer(const TRect& bounds, TScrollBar* h, TScrollBar* v, THelpFile& file, uint16_t context);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void ChangeBounds(const TRect& bounds) override;
  const TPalette& GetPalette() const override;

  // Shows the topic of context; the one shown so far is remembered for Backspace.
  void SwitchToTopic(uint16_t context);
  uint16_t context() const { return context_; }
  // The laid-out lines and references (tests read them).
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<HelpRefPlace>& references() const { return places_; }
  int selected() const { return selected_; }

 private:
  void Load(uint16_t context);
  void Relayout();
  void SelectReference(int index);

  THelpFile& file_;
  THelpTopic topic_;
  uint16_t context_ = 0;
  int layoutWidth_ = 0;
  std::vector<std::string> lines_;
  std::vector<HelpRefPlace> places_;
  int selected_ = 0;
  std::vector<uint16_t> back_;
};

class THelpWindow : public TWindow {
 public:
  // A 50 x 18 window titled "Help", centred, showing context's topic.
  THelpWindow(THelpFile& file, uint16_t context);
  // Esc closes the window (ends it with cmCancel when it runs modally); the wheel scrolls
  // the topic anywhere over the window.
  void HandleEvent(TEvent& event) override;
  const TPalette& GetPalette() const override;
  THelpViewer* viewer = nullptr;
};

// Shows help the way both programs do: the help file fileName is looked for in the current
// directory, then in programDir (FindHelpFile); a help window on context runs modally on
// the desktop (in front of the menus while one is open) and is destroyed. Returns false, without a window, when the
// file is missing or is not a help file (the caller says so); otherwise true with the command that ended the window in
// *result.
bool ShowHelp(std::string_view fileName, std::string_view programDir, uint16_t context, uint16_t* result);

}  // namespace kade::tv
