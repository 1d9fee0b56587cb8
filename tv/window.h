// Windows and their frames. A window is a group with a frame (title, close icon, zoom
// icon, window number), moved by dragging its title, resized by dragging its lower right
// corner, and moved or resized from the keyboard after Ctrl-F5 (arrows move, Shift and
// arrows resize, Enter keeps, Esc goes back). Alt-F3 closes, F5 zooms.
#pragma once

#include <string>

#include "tv/views.h"

namespace kade::tv {

constexpr uint8_t wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08;
constexpr short wnNoNumber = 0;

class TFrame : public TView {
 public:
  explicit TFrame(const TRect& bounds);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  const TPalette& GetPalette() const override;
};

class TWindow : public TGroup {
 public:
  TWindow(const TRect& bounds, std::string title, short number);
  ~TWindow() override;

  virtual TFrame* InitFrame(const TRect& bounds);
  virtual void Close();
  virtual void Zoom();
  virtual const std::string& GetTitle(int maxSize);
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  void SizeLimits(TPoint& min, TPoint& max) override;
  const TPalette& GetPalette() const override;

  uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
  TRect zoomRect;
  short number;
  short palette = 0;  // wpBlueWindow, wpCyanWindow or wpGrayWindow
  TFrame* frame = nullptr;
  std::string title;
  static TPoint minWinSize;
};

}  // namespace kade::tv
