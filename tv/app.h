// The program and application objects, the desktop and its background.
//
// TProgram owns the terminal's screen: it starts the back end when constructed and gives
// the terminal back when destroyed. Its GetEvent is the one place that waits for input: it
// runs Idle and the idle tasks, shows what changed on the screen, then waits on the
// terminal and the run time's wake-up descriptor, at most until the next full second (for
// the clock) or the next turn an idle task asked for, so a program that nobody uses does
// not use the CPU. Signals of the run time (INT, TERM, HUP)
// are turned into their run-time errors right there.
//
// A derived application calls Init() at the end of its constructor, which builds the
// status line, menu bar and desktop through the virtual InitStatusLine, InitMenuBar and
// InitDesktop (a constructor cannot reach the derived overrides by itself).
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/term/terminal.h"
#include "tv/views.h"

namespace kade::tv {

class TMenuBar;
class TStatusLine;
class TDesktop;
class TWindow;
class TDialog;

// Work done in the background of the event loop (a file counted on, a file watched):
// before the loop waits for input it gives every task a turn. A turn returns how many
// milliseconds may pass before the next one: 0 when the task has more to do at once
// (the loop then only looks for input and goes on), kNoIdleTurn when it needs none. Turns
// are never nested: while a turn runs a modal view of its own, no task gets another.
class TIdleTask {
 public:
  virtual ~TIdleTask() = default;
  virtual int IdleTurn() = 0;
};
inline constexpr int kNoIdleTurn = 1 << 30;
// A task takes part from AddIdleTask until RemoveIdleTask (its destructor's job).
void AddIdleTask(TIdleTask* task);
void RemoveIdleTask(TIdleTask* task);
// Gives every task its turn; returns the shortest wait they asked for.
int RunIdleTasks();

// Palette modes.
enum AppPalette { apColor = 0, apBlackWhite = 1, apMonochrome = 2 };

// The framework's application palette: 127 entries (desktop, menus, three window kinds,
// three dialog kinds) in each of the three modes.
const TPalette& StandardAppPalette(AppPalette mode);
// The eight entries of the help window that follow the standard ones (128-135).
TPalette HelpPaletteEntries(AppPalette mode);
// Palette indexes of the dialog kinds, as TWindow::palette takes them.
enum { wpBlueWindow = 0, wpCyanWindow = 1, wpGrayWindow = 2 };
enum { dpBlueDialog = 0, dpCyanDialog = 1, dpGrayDialog = 2 };

class TBackground : public TView {
 public:
  TBackground(const TRect& bounds, uint8_t pattern);
  void Draw() override;
  const TPalette& GetPalette() const override;
  uint8_t pattern;
};

class TDesktop : public TGroup {
 public:
  explicit TDesktop(const TRect& bounds);
  void HandleEvent(TEvent& event) override;
  virtual TBackground* InitBackground(const TRect& bounds);
  TBackground* background = nullptr;
};

class TProgram : public TGroup {
 public:
  explicit TProgram(term::Terminal& terminal);
  ~TProgram() override;

  // Builds status line, menu bar and desktop (call from the derived constructor).
  void Init();
  virtual TStatusLine* InitStatusLine(TRect r);
  virtual TMenuBar* InitMenuBar(TRect r);
  virtual TDesktop* InitDesktop(TRect r);

  void GetEvent(TEvent& event) override;
  void PutEvent(TEvent& event) override;
  // Without waiting: the next input event that has arrived, translated and filtered as
  // GetEvent does; false when there is none. A long job that runs inside a command calls
  // it to see the sysop's Esc; what it does not want is gone.
  bool PollEvent(TEvent& event);
  // Sees every fetched event before anything else (before the status line); may clear it.
  virtual void FilterEvent(TEvent& event) { (void)event; }
  void HandleEvent(TEvent& event) override;
  virtual void Idle();
  virtual void Run();
  virtual void OutOfMemory() {}
  const TPalette& GetPalette() const override;
  uint16_t GetHelpCtx() override;

  // Returns p when it exists and is valid; otherwise destroys it and returns nullptr.
  TView* ValidView(TView* p);
  // Executes a dialog modally on the desktop: SetData from data (when given), ExecView,
  // GetData back unless cancelled; the dialog is destroyed. Returns the command.
  uint16_t ExecuteDialog(TDialog* d, void* data);
  TWindow* InsertWindow(TWindow* w);

  // The terminal changed size: the screen buffer and every view follow.
  void SetScreenSize(int width, int height);
  // Repaints everything.
  void RedrawAll();
  // Gives the terminal back and takes it over again (DOS shell).
  void Suspend();
  void Resume();

  term::Terminal& terminal() { return terminal_; }

  static TProgram* application;
  static TDesktop* deskTop;
  static TMenuBar* menuBar;
  static TStatusLine* statusLine;
  static AppPalette appPalette;
  // Mouse settings: swapped buttons, and the double-click time.
  static bool mouseReverse;
  static int doubleDelayMs;
  // While a menu is open, its item's help context.
  static uint16_t menuHelpCtx;
  static bool menuActive;

 protected:
  // Turns one input event of the back end into a framework event (false: nothing to give).
  bool Translate(const term::InputEvent& in, TEvent& out);

  term::Terminal& terminal_;
  TEvent pending_;
  std::deque<term::InputEvent> input_;
  uint8_t buttons_ = 0;
  TPoint lastMouse_;
  uint64_t lastDownMs_ = 0;
  uint8_t lastDownButton_ = 0;
  TPoint lastDownWhere_;
  uint64_t lastAutoMs_ = 0;
};

class TApplication : public TProgram {
 public:
  explicit TApplication(term::Terminal& terminal);
  void HandleEvent(TEvent& event) override;
  // Suspends the screen, runs the command interpreter ($COMSPEC, else $SHELL, else
  // /bin/sh) on the terminal, and restores the screen as it was.
  virtual void DosShell();
  virtual void WriteShellMsg();
  static std::string shellMessage;
};

}  // namespace kade::tv
