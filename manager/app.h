// TManagerApp: the manager's application object. On the shared frame (frame/frame_app.h)
// it states the menu bar, the status line, the about box as the first box, F1 with
// KADEHLP.HLP, and its command table: one row per menu command, with the help context of
// what the command opens, its busy flag (manager/app_commands.h) and what runs. A dialog
// command builds its dialog, gives it its help context, validates it, runs it modally on
// the desktop and destroys it.
//
// The resource strings are opened before the framework starts (the first base class) and
// closed after the framework has shut down.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frame/frame_app.h"
#include "manager/app_commands.h"
#include "platform/term/terminal.h"
#include "tv/dialogs.h"
#include "tv/menus.h"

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

// The manager's command table (static: it outlives every TManagerApp).
std::vector<FrameCommand>& ManagerCommands();

class TManagerApp : private detail::ResourceHolder, public TFrameApp {
 public:
  explicit TManagerApp(term::Terminal& terminal);

  void OutOfMemory() override;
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

 protected:
  bool FirstBoxDue() const override;
  void ShowFirstBox() override;
  bool MayShowHelp() const override;
  void HelpShown(bool open) override;
  std::string HelpMissingText() const override;
  bool CommandBusy(uint16_t command) const override;
};

// The message-base file the statistics command looks for: the configured path joined to
// MSGTXT.BBS with one separator.
std::string MessageBaseTextFile(const std::string& messageBasePath);

}  // namespace kade
