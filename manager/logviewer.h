// The BBS log viewer: a window that shows the log file of the configuration (line 12 of
// KADE.CFG), read-only, not modal, one at a time (cmViewLog's busy flag).
//
// TLogViewer is the scroller inside the window; it reads the file through LogFile, which
// keeps only a sparse index of the lines, so even a log of hundreds of megabytes opens at
// once and costs little memory. Every byte is drawn as its CP437 glyph, control bytes
// included, so nothing in the log reaches the terminal as a control sequence.
//
// Both travel through the desktop file (stream types 10080 and 10081, layout in
// docs/formats/dsk.md). A viewer loaded from a stream reads its file again; one whose file
// no longer opens is not valid, and the desktop drops its window.
#pragma once

#include <cstdint>
#include <string>

#include "door/logfile.h"
#include "tv/scroller.h"
#include "tv/viewstream.h"
#include "tv/window.h"
#include "resources/kadehlp_contexts.h"

namespace kade {

inline constexpr uint16_t kLogViewerType = 10080;
inline constexpr uint16_t kLogWindowType = 10081;

class TLogViewer : public tv::TScroller {
 public:
  // Sets the log viewer's busy flag and reads fileName (ReadFile).
  TLogViewer(const tv::TRect& bounds, tv::TScrollBar* h, tv::TScrollBar* v, std::string fileName);
  // Loads the stored scroller data and file name and reads the file; does not set the busy
  // flag. The window attaches its scroll bars afterwards (AttachBars).
  explicit TLogViewer(tv::TStream& s);
  // Clears the busy flag.
  ~TLogViewer() override;

  void Draw() override;
  void SetState(uint16_t aState, bool enable) override;
  bool Valid(uint16_t command) override;
  void Store(tv::TStream& s) const;

  // Reads the file: on failure resource string 2 is shown and the viewer is not valid.
  void ReadFile(const std::string& fileName);
  void AttachBars(tv::TScrollBar* h, tv::TScrollBar* v);

  const std::string& fileName() const { return fileName_; }
  LogFile& log() { return log_; }
  bool valid() const { return valid_; }

 private:
  TLogViewer(const tv::ScrollerData& d, tv::TStream& s);
  void ApplyLimits();

  std::string fileName_;
  LogFile log_;
  bool valid_ = true;
  tv::TPoint storedDelta_;
};

class TLogWindow : public tv::TWindow {
 public:
  // A window at bounds titled with the file name, its interior one TLogViewer with both
  // standard scroll bars (which also take keys).
  TLogWindow(const tv::TRect& bounds, const std::string& fileName);
  explicit TLogWindow(tv::TStream& s);
  void Store(tv::TStream& s) const;
  // A wheel turn anywhere over the window (its frame included) scrolls the log.
  void HandleEvent(tv::TEvent& event) override;

  TLogViewer* viewer = nullptr;

 private:
  TLogWindow(const tv::WindowData& d, tv::TStream& s);
  void MakeBars(tv::TScrollBar*& h, tv::TScrollBar*& v);
};

// Registers stream types 10080 and 10081 (once).
void RegisterLogViewerTypes();

// cmViewLog: unless a log viewer exists, a 72 x 15 window on the configured log file,
// centred on the desktop, help context 4; nothing opens when the file cannot be read.
// Returns the window inserted, or nullptr.
TLogWindow* OpenLogViewer();

}  // namespace kade
