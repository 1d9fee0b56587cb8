// TExtractorApp: the extractor's application object, on the shared frame
// (frame/frame_app.h). The menu bar offers the information box and the two extractions,
// the status line Alt-X, Alt-F3 and F1; a clock and a free-memory view sit in the corners.
// Its command table has a row for each. Each extraction first runs the standard file dialog
// (SelectedFile) and, when a file that exists was chosen, its extraction dialog
// (extractor/extract_dialogs.h). F1 shows EXTRACT.HLP for the focused view's help context
// unless help is in use or refused (HelpAllowedExt). The information box is the first
// thing shown. The right mouse button has no effect anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame_app.h"
#include "platform/term/terminal.h"
#include "tv/dialogs.h"
#include "tv/menus.h"

namespace kade {

inline constexpr uint16_t cmInfo = 270, cmExtractHelp = 271, cmExtractDoor = 272, cmExtractXarvo = 273;

// The help file of the extractor, looked for in the current directory, then beside the
// program.
inline constexpr const char* kExtractHelpFileName = "EXTRACT.HLP";

// True while a help window is shown.
extern bool ExtractHelpInUse;

// The extractor's command table (static: it outlives every TExtractorApp).
std::vector<FrameCommand>& ExtractorCommands();

class TExtractorApp : public TFrameApp {
 public:
  explicit TExtractorApp(term::Terminal& terminal);

  tv::TMenuBar* InitMenuBar(tv::TRect r) override;
  tv::TStatusLine* InitStatusLine(tv::TRect r) override;

  // The information box: "Info", the program's name and version, OK.
  void ShowInfo();
  // The file choice: SelectedFile := the chosen file's full path; true when it exists.
  bool ChooseFile(std::string_view wildcard, std::string_view title, uint16_t helpCtx);
  // Validates, runs modally on the desktop, destroys; gives the end signal.
  void RunDialog(tv::TDialog* dialog, uint16_t helpCtx);

  // Set at the end of construction: the framework's own start-up broadcasts come first.
  bool ShowInfoAtStart = false;

 protected:
  bool FirstBoxDue() const override;
  void ShowFirstBox() override;
  bool MayShowHelp() const override;
  void HelpShown(bool open) override;
  std::string HelpMissingText() const override;
};

}  // namespace kade
