// TManagerApp: the manager's application object. It owns the menu bar, the status line,
// the desktop, the clock and the free-memory view, dispatches the menu commands to the
// dialogs of the program (each built, given its help context, validated, run modally on
// the desktop and destroyed) and keeps the program-wide switches (manager/app_commands.h).
// The right mouse button has no effect anywhere.
//
// The resource strings are opened before the framework starts (the first base class) and
// closed after the framework has shut down.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "manager/app_commands.h"
#include "platform/term/terminal.h"
#include "tv/app.h"
#include "tv/dialogs.h"
#include "tv/gadgets.h"
#include "tv/menus.h"
#include "tv/mousefilter.h"

namespace kade {

namespace detail {
// Opens the resource strings on construction and closes them on destruction.
struct ResourceHolder {
  ResourceHolder();
  ~ResourceHolder();
};
}  // namespace detail

// Builds the dialog of a command. nullptr when there is nothing to show: the factory has
// told the sysop why (a message box), so the frame adds nothing. Lack of memory is
// std::bad_alloc, which the frame answers with OutOfMemory.
using CommandDialogFactory = std::function<tv::TDialog*()>;

// Sets the dialog a dispatched command runs (the modules of the later commands plug their
// dialogs in here). A command without a dialog is not handled: it passes on unchanged.
void SetCommandDialog(uint16_t command, CommandDialogFactory factory);

class TManagerApp : private detail::ResourceHolder, public tv::TApplication {
 public:
  explicit TManagerApp(term::Terminal& terminal);
  ~TManagerApp() override;

  void GetEvent(tv::TEvent& event) override;
  void FilterEvent(tv::TEvent& event) override;
  void HandleEvent(tv::TEvent& event) override;
  void Idle() override;
  void OutOfMemory() override;
  const tv::TPalette& GetPalette() const override;
  tv::TMenuBar* InitMenuBar(tv::TRect r) override;
  tv::TStatusLine* InitStatusLine(tv::TRect r) override;

  // Runs a command's dialog: help context, validation, modal on the desktop, destroyed.
  // nullptr runs nothing.
  void RunDialog(tv::TDialog* dialog, uint16_t helpCtx);
  // Builds a command's dialog with its factory and runs it.
  void RunDialog(const CommandDialogFactory& factory, uint16_t helpCtx);
  // The statistics command's three checks (KADE.CTL, KADE.CFG, the message base), each
  // with its message; true when all three pass.
  bool StatisticsPrerequisites();

  tv::TClockView* clock = nullptr;
  tv::THeapView* heap = nullptr;

  // The writable application palette (standard entries and the help window's), in the
  // three modes; the colour dialog and the desktop file replace it.
  static std::array<tv::TPalette, 3>& Palettes();

 private:
  // The right (or any other) button does nothing.
  tv::TLeftButtonOnly leftButtonOnly_;
};

// The message-base file the statistics command looks for: the configured path joined to
// MSGTXT.BBS with one separator.
std::string MessageBaseTextFile(const std::string& messageBasePath);

}  // namespace kade
