// TExtractorApp: the extractor's application object. The menu bar offers the information
// box and the two extractions, the status line Alt-X, Alt-F3 and F1; a clock and a
// free-memory view sit in the corners. Each extraction first runs the standard file dialog
// (SelectedFile) and, when a file that exists was chosen, its extraction dialog
// (extractor/extract_dialogs.h). F1 shows EXTRACT.HLP for the focused view's help context
// unless help is in use or refused (HelpAllowedExt). The information box is the first
// thing shown. The right mouse button has no effect anywhere.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/term/terminal.h"
#include "tv/app.h"
#include "tv/dialogs.h"
#include "tv/gadgets.h"
#include "tv/menus.h"
#include "tv/mousefilter.h"

namespace kade {

inline constexpr uint16_t cmInfo = 270, cmExtractHelp = 271, cmExtractDoor = 272, cmExtractXarvo = 273;

// The help file of the extractor, looked for in the current directory, then beside the
// program.
inline constexpr const char* kExtractHelpFileName = "EXTRACT.HLP";

// True while a help window is shown.
extern bool ExtractHelpInUse;

class TExtractorApp : public tv::TApplication {
 public:
  explicit TExtractorApp(term::Terminal& terminal);
  ~TExtractorApp() override;

  void GetEvent(tv::TEvent& event) override;
  void FilterEvent(tv::TEvent& event) override;
  void HandleEvent(tv::TEvent& event) override;
  void Idle() override;
  const tv::TPalette& GetPalette() const override;
  tv::TMenuBar* InitMenuBar(tv::TRect r) override;
  tv::TStatusLine* InitStatusLine(tv::TRect r) override;

  // The information box: "Info", the program's name and version, OK.
  void ShowInfo();
  // The file choice: SelectedFile := the chosen file's full path; true when it exists.
  bool ChooseFile(std::string_view wildcard, std::string_view title, uint16_t helpCtx);
  // The help window on the focused view's context, or the message that the file is missing.
  void ShowHelpWindow();

  // Set at the end of construction: the framework's own start-up broadcasts come first.
  bool ShowInfoAtStart = false;
  tv::TClockView* clock = nullptr;
  tv::THeapView* heap = nullptr;

 private:
  // Validates, runs modally on the desktop, destroys; gives the end signal.
  void RunDialog(tv::TDialog* dialog, uint16_t helpCtx);
  tv::TLeftButtonOnly leftButtonOnly_;
};

}  // namespace kade
