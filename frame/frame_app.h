// TFrameApp: what the application objects of both programs share, so that each program
// states only its menus, its status line, its first box and its command table.
//
//   - The application palette: the standard entries and the help window's, in the colour,
//     black-and-white and monochrome variants; writable, since the colour dialog and the
//     desktop file replace it.
//   - The clock and the free-memory view in the corners, updated when idle.
//   - Every message box ends with the signal of its answer; sound is on.
//   - The first event of the event loop shows the program's first box (the about or
//     information box), before any key.
//   - The right (or any other) mouse button does nothing.
//   - The help key: the program's help command opens the help window on the current help
//     context unless the program refuses it (help in use, or a dialog that clears it); a
//     help file that cannot be opened gets the program's message.
//   - The command table: one row per command (command, help context, busy flag, what
//     runs). A row with a busy flag is ignored while the program says the command is busy.
//     Commands without a row pass on unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/term/terminal.h"
#include "tv/app.h"
#include "tv/gadgets.h"
#include "tv/mousefilter.h"

namespace kade {

// One row of a program's command table.
struct FrameCommand {
  uint16_t command;
  uint16_t helpCtx;  // the help context of what the command opens (hcNoContext: none)
  bool busyFlag;     // the command is ignored while what it opened is still open
  std::function<void(uint16_t helpCtx)> run;
};

// The program's help file and the command of its help key.
struct FrameHelp {
  const char* fileName;  // looked for in the current directory, then beside the program
  uint16_t command;
};

class TFrameApp : public tv::TApplication {
 public:
  // `commands` is the program's command table; it outlives the application.
  TFrameApp(term::Terminal& terminal, FrameHelp help, std::vector<FrameCommand>& commands);
  ~TFrameApp() override;

  void GetEvent(tv::TEvent& event) override;
  void FilterEvent(tv::TEvent& event) override;
  void HandleEvent(tv::TEvent& event) override;
  void Idle() override;
  const tv::TPalette& GetPalette() const override;

  // The help window on the current help context, or the program's message when the help
  // file cannot be opened; the end signal of the help window.
  void ShowHelpWindow();

  // The writable application palette in its three variants.
  static std::array<tv::TPalette, 3>& Palettes();

  tv::TClockView* clock = nullptr;
  tv::THeapView* heap = nullptr;

 protected:
  // The end of the program's construction (after Init and its own registrations): the
  // gadgets, the message-box signal, sound on.
  void StartFrame();

  // The first box: whether it is still to be shown, its showing (which clears that).
  virtual bool FirstBoxDue() const = 0;
  virtual void ShowFirstBox() = 0;
  // Whether the help key may open the help window now, and the program's notice that it
  // opened (true) or closed (false).
  virtual bool MayShowHelp() const = 0;
  virtual void HelpShown(bool open) = 0;
  // The message when the help file cannot be opened.
  virtual std::string HelpMissingText() const = 0;
  // Whether a command with a busy flag is busy now.
  virtual bool CommandBusy(uint16_t command) const;

 private:
  FrameHelp help_;
  std::vector<FrameCommand>& commands_;
  tv::TLeftButtonOnly leftButtonOnly_;
};

// The row of `command` in `commands`, or nullptr.
FrameCommand* FindCommand(std::vector<FrameCommand>& commands, uint16_t command);

// The end signal of a dialog or window: the cancel beep for cmCancel, else the OK beep.
void SignalEnd(uint16_t command);

}  // namespace kade
