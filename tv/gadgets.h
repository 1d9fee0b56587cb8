// The clock and the free-memory view: 9 characters each, refreshed by the application's
// Idle. The clock shows the terminal's local time as " hh:mm:ss"; the memory view the
// memory the system has free, in kilobytes, right-aligned with a K, read at most once a
// second.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tv/views.h"

namespace kade::tv {

class TClockView : public TView {
 public:
  explicit TClockView(const TRect& bounds);
  void Draw() override;
  const TPalette& GetPalette() const override;
  // Redraws when the text changed.
  void Update();
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class THeapView : public TView {
 public:
  explicit THeapView(const TRect& bounds);
  void Draw() override;
  const TPalette& GetPalette() const override;
  void Update();
  const std::string& text() const { return text_; }
  // Where the number comes from (tests give a fixed one); kilobytes.
  static std::function<long long()> source;

 private:
  std::string text_;
  bool read_ = false;
  uint64_t readAt_ = 0;  // the terminal's clock, milliseconds
};

// The two gadgets where both programs show them, inserted into the application: the clock
// at the right end of the top line, the memory view on the bottom line one column in from
// the right. The application's Idle updates them.
struct TGadgets {
  TClockView* clock = nullptr;
  THeapView* heap = nullptr;
};
TGadgets InsertGadgets(TGroup& application);

}  // namespace kade::tv
